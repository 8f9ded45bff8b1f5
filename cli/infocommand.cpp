// slidora-cli info: reads a show document with the editor's reader and prints its slides.
#include "cli/commands.h"
#include "cli/json.h"
#include "model/showdocument.h"

#include <filesystem>

namespace slidora::cli {

namespace {

std::string text(std::string_view bytes) { return jsonString(recordTextToUtf8(bytes)); }
const char* flag(std::uint8_t value) { return value != 0 ? "true" : "false"; }

std::string slideJson(const TSlideRecord& r) {
    std::string s = "{";
    s += "\"image\": " + text(r.ImageFile.view());
    s += ", \"audio\": " + text(r.AudioFile.view());
    s += ", \"delay\": " + std::to_string(r.DelaySeconds);
    s += std::string(", \"useAudioTime\": ") + flag(r.UseAudioTime);
    s += std::string(", \"showText\": ") + flag(r.ShowText);
    s += ", \"fontName\": " + text(r.TextFontName.view());
    s += ", \"fontColor\": " + std::to_string(r.TextFontColor);
    s += ", \"fontSize\": " + std::to_string(r.TextFontSize);
    s += ", \"fontStyle\": " + std::to_string(r.TextFontStyle);
    s += ", \"caption\": " + text(r.CaptionText.view());
    return s + "}";
}

} // namespace

std::string showInfoJson(std::span<const TSlideRecord> records) {
    std::string s = "{\n  \"count\": " + std::to_string(records.size()) + ",\n  \"slides\": [";
    for (std::size_t i = 0; i < records.size(); ++i)
        s += (i == 0 ? "\n    " : ",\n    ") + slideJson(records[i]);
    s += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "slidora-cli: info takes one show document\n\n" << usageText();
        return ExitFailure;
    }
    const std::filesystem::path path(args[0]);
    const ShowDocumentRead read = readShowDocument(path);
    const std::string where = "slidora-cli: " + path.string() + ": ";
    if (!read.hasShow()) {
        err << where << read.message << "\n";
        return ExitFailure;
    }
    out << showInfoJson(read.records);
    if (!read.message.empty()) err << where << read.message << "\n";
    if (read.status == ShowDocumentStatus::Truncated) {
        err << where << "damaged show document; the slides above are those that could be read\n";
        return ExitPartial;
    }
    return ExitOk;
}

} // namespace slidora::cli
