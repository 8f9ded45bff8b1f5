#pragma once
// A show document laid out in time for the command-line tool: its timeline (the sounds that
// hold their slides measured from their files) and where each slide's picture is, found as the
// editor finds them (the stored path, else the file of that name beside the document).

#include "model/showdocument.h"
#include "slideshow/timeline/timeline.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace slidora::cli {

struct ShowTiming {
    Timeline timeline;
    std::vector<QString> pictures; ///< per slide; empty for a blank or missing picture
    std::vector<std::filesystem::path> sounds; ///< per slide; empty for none or a missing one
};

/// `documentPath` is the show's own path (its folder is where moved files are looked for).
ShowTiming showTiming(const ShowDocumentRead& show, const std::filesystem::path& documentPath,
                      int speed = 10);

/// Seconds as JSON shows them: at most three decimals, no trailing zeros.
std::string secondsText(std::int64_t ms);

} // namespace slidora::cli
