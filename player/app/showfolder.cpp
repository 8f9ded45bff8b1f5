/*
 * Resolves the text fields of a slide to what the player can open: a sound file in the show
 * folder, or a byte offset into the image data. Sound names go through the general folder lookup,
 * which tries the name as given and then scans the folder ignoring ASCII letter case. Whatever
 * cannot be resolved comes back as an empty optional.
 */
#include "player/app/showfolder.h"

#include <cstdint>
#include <limits>

namespace slidora::player {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The error_code overload makes a missing path answer false instead of throwing.
bool isRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Bytes compare as unsigned, so those from 0x80 up do not count as blanks where char is signed.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  std::string_view name) {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
        name == "..")
        return std::nullopt;
    const std::filesystem::path exact = folder / std::string(name);
    if (isRegularFile(exact)) return exact;
    std::error_code error;
    // Directory order is unspecified, so among entries that differ only in case the first one
    // reached wins; a listing error ends the search.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (sameIgnoringCase(entry, name) && isRegularFile(it->path())) return it->path();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> slideSound(const std::filesystem::path& folder,
                                                std::string_view stored) {
    // The builder stores the bare name of every sound it packed; the name is used as stored,
    // the trimming only decides whether there is one.
    if (trimmed(stored).empty()) return std::nullopt;
    return findInFolder(folder, stored);
}

std::optional<std::int32_t> imageOffset(std::string_view stored, std::uint64_t dataSize) {
    // Ten digits reach at most 9999999999, so the 64-bit sum cannot overflow before the range
    // check, which then refuses 2147483648 as one above the int32 maximum.
    if (stored.empty() || stored.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : stored) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value >= dataSize || value > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace slidora::player
