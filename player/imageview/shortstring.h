#pragma once
// A text as the player hands it to the imaging library and gets it back: at most 255 bytes,
// the length kept beside the bytes (no terminator). Longer input is cut at 255 bytes; the
// bytes are taken as they are (file names on this platform are bytes, not characters).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace slidora {

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() = default;
    ShortString(std::string_view text) { assign(text); }
    ShortString(const char* text) : ShortString(std::string_view(text ? text : "")) {}
    ShortString(const std::string& text) : ShortString(std::string_view(text)) {}

    std::string_view view() const { return {mBytes.data(), mLength}; }
    std::string toStdString() const { return std::string(view()); }
    std::size_t size() const { return mLength; }
    bool empty() const { return mLength == 0; }

    friend bool operator==(const ShortString& a, const ShortString& b) {
        return a.view() == b.view();
    }

private:
    void assign(std::string_view text) {
        mLength = static_cast<std::uint8_t>(text.size() < MaxLength ? text.size() : MaxLength);
        text.copy(mBytes.data(), mLength);
    }

    std::uint8_t mLength = 0;
    std::array<char, MaxLength> mBytes{};
};

} // namespace slidora
