/*
 * Decides whether a slide's stored sound name leads to an existing regular file, returning its
 * path or an empty one.
 */
#include "slideshow/playback/mediaplayersound.h"

#include <system_error>

namespace slidora {

std::filesystem::path usableSound(std::string_view stored, const std::filesystem::path& folder) {
    // The unsigned cast keeps bytes from 0x80 up from counting as blanks where char is signed.
    std::string_view trimmed = stored;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.remove_suffix(1);
    if (trimmed.empty()) return {};
    const std::filesystem::path name{std::string(stored)};
    const std::filesystem::path file = folder.empty() ? name : folder / name;
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? file : std::filesystem::path{};
}

} // namespace slidora
