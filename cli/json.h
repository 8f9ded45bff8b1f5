#pragma once
// Just enough JSON output for the command-line tool: keys stay in the order written.

#include <string>
#include <string_view>

namespace slidora::cli {

/// `text` (UTF-8) as a quoted JSON string, with quotes, backslashes and control characters
/// escaped.
std::string jsonString(std::string_view text);

} // namespace slidora::cli
