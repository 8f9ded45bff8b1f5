#pragma once
// A recording fake of the imaging library's table: every operation appends "Name(args)" to
// the call log and answers what the test programmed. State is global (the table holds plain
// functions); reset() it in each test's set-up.

#include "platform/imaginglib/imaginglib.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::test {

/// A text argument, logged in quotes.
struct Text {
    std::string value;
};

inline void appendArgument(std::ostringstream& out, std::int64_t value) {
    out << value;
}
inline void appendArgument(std::ostringstream& out, const Text& text) {
    out << '"' << text.value << '"';
}
/// Logged as it is (sizes, colours, pointer kinds).
inline void appendArgument(std::ostringstream& out, const std::string& raw) {
    out << raw;
}

/// A call as the fake logs it.
template <typename... Args> std::string call(std::string_view name, const Args&... args) {
    std::ostringstream out;
    out << name << '(';
    [[maybe_unused]] const char* separator = "";
    ((out << separator, appendArgument(out, args), separator = ", "), ...);
    out << ')';
    return out.str();
}

struct FakeLibraryState {
    std::vector<std::string> calls;
    // Answers.
    std::int32_t newView = 7;
    std::int32_t newBuffer = 500;
    std::int32_t status = 0;
    std::int32_t viewFlags = 0;
    std::int32_t viewScale = 0;
    std::int32_t aspectX = 1;
    std::int32_t aspectY = 1;
    std::int32_t pageCount = 1;
    std::int32_t palette = 0;
    std::int32_t result = 0; ///< every operation without an answer of its own
    std::string text =
        "x.jpg"; ///< copied into text buffers, at most their size, unterminated at full size
    std::int32_t textResult = 1;  ///< what the text operations answer
    std::uint32_t paintPixel = 0; ///< ImPaintView fills the context with it when not 0
    // What the control handed over.
    ImStatusProc statusProc = nullptr;
    void* statusUser = nullptr;
    ImPaintProc paintProc = nullptr;
    void* paintUser = nullptr;
};

FakeLibraryState& fakeLibrary();
void resetFakeLibrary();
/// A complete, valid table of the fake's operations.
const ImOrdinalTable* fakeLibraryTable();
/// The logged calls of one operation, in order.
std::vector<std::string> callsTo(std::string_view name);

} // namespace slidora::test
