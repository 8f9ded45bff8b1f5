// slidora-cli export: the stand-alone build of the editor, driven from the command line.
#include "cli/exportcommand.h"

#include "cli/commands.h"
#include "editor/standalone/portableruntime.h"
#include "editor/standalone/standalonebuild.h"
#include "model/showdocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include <charconv>
#include <memory>
#include <optional>

namespace slidora::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* Prefix = "slidora-cli: export: ";

int fail(std::ostream& err, const std::string& message) {
    err << Prefix << message << "\n";
    return ExitFailure;
}

// The other fields are to be used only while `error` is empty: parsing stops at the first mistake
// and leaves the rest at their defaults.
struct ExportArguments {
    fs::path show;
    fs::path target;
    int qualityPosition = DefaultQualityPosition;
    std::optional<fs::path> dataFolder;
    bool portable = false;
    std::string error; ///< a usage error, when not empty
};

// Options may stand before, between or after the two file names, and a repeated option keeps its
// last value. The positional words are counted only after the loop, so an unknown option is
// reported ahead of a missing name.
ExportArguments parseArguments(std::span<const std::string> args) {
    ExportArguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quality" || a == "--data-dir") {
            if (i + 1 >= args.size()) {
                parsed.error = a + " needs a value";
                return parsed;
            }
            // Advancing the index here consumes the value, whatever it looks like, so the loop
            // doesn't take it for an option or a file name.
            const std::string& value = args[++i];
            if (a == "--data-dir") {
                parsed.dataFolder = fs::path(value);
                continue;
            }
            int position = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), position);
            // The number must use up the whole value: "12x" stops at the x and is refused, as is
            // "+5", since from_chars takes no plus sign. The message below spells the range out,
            // so it has to change together with the two constants.
            if (ec != std::errc() || end != value.data() + value.size() ||
                position < LowestQualityPosition || position > HighestQualityPosition) {
                parsed.error = "--quality takes a whole number from 1 to 20, not '" + value + "'";
                return parsed;
            }
            parsed.qualityPosition = position;
        } else if (a == "--portable") {
            parsed.portable = true;
        } else if (a.size() > 1 && a.front() == '-') {
            parsed.error = "unknown option '" + a + "'";
            return parsed;
        } else {
            // A lone "-" also lands here, because the option test asks for more than one
            // character.
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        parsed.error = "expected SHOW.sdx TARGET";
        return parsed;
    }
    parsed.show = positional[0];
    parsed.target = positional[1];
    return parsed;
}

// applicationDirPath() needs an application object, so a temporary one is made when the process
// has none. QCoreApplication keeps references to argc and argv, which is why they are static and
// the name is a writable array. The path is copied out before the temporary object is destroyed on
// return.
fs::path programFolder() {
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "slidora-cli";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    return fs::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

// Returns the first folder that holds the data files. A folder given with --data-dir replaces the
// usual candidates rather than joining them, so a wrong one fails instead of falling back. Each
// rejected folder is added to `looked`, as in "/a, /b", for the caller's message.
std::optional<fs::path> dataFolderFor(const ExportArguments& args, std::string& looked) {
    const std::vector<fs::path> candidates =
        args.dataFolder ? std::vector<fs::path>{*args.dataFolder}
                        : dataFolderCandidates(programFolder());
    for (const fs::path& folder : candidates) {
        if (hasStandaloneDataFiles(folder)) return folder;
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    return std::nullopt;
}

std::string withoutTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

int exportCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const ExportArguments parsed = parseArguments(args);
    if (!parsed.error.empty()) {
        err << Prefix << parsed.error << "\n\n" << usageText();
        return ExitFailure;
    }
    // Two tests follow because a damaged document can still have readable slides: hasShow() is
    // false when there is nothing to use, ok() when the reading was incomplete. The frame and info
    // commands go on with such a partial show; a build is refused.
    const ShowDocumentRead read = readShowDocument(parsed.show);
    if (!read.hasShow()) return fail(err, parsed.show.string() + ": " + read.message);
    if (!read.ok())
        return fail(err, parsed.show.string() + ": damaged show document (" + read.message +
                             "); nothing was built");
    if (read.records.empty()) return fail(err, parsed.show.string() + ": the show has no slides");

    std::string looked;
    const std::optional<fs::path> dataFolder = dataFolderFor(parsed, looked);
    if (!dataFolder)
        return fail(err, "slidora1.dat, slidora2.dat and slidora3.dat were not found (looked in " +
                             looked + ")");

    // Everything that can be checked cheaply has been checked by now: the arguments, the show, its
    // slide count and the data folder. The build therefore starts only with a complete request.
    StandaloneBuildRequest request;
    request.slides = read.records;
    request.extension = read.extension;
    request.target = parsed.target;
    request.dataFolder = *dataFolder;
    request.quality = qualityForPosition(parsed.qualityPosition);
    // runtimeFiles stays at its default without --portable. With it, a runtime that cannot be put
    // together ends the command before the build starts.
    if (parsed.portable) {
        programFolder(); // the application object the plug-in folder is asked of
        const PortableRuntime runtime = portableRuntimeFor(
            *dataFolder, QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)).toStdString());
        if (!runtime.ok()) return fail(err, "cannot make a portable show: " + runtime.error);
        request.runtimeFiles = runtime.files;
    }
    const StandaloneBuildResult result = runStandaloneBuild(
        request, [&out](const std::string& text) { out << withoutTrailingSpaces(text) << "\n"; });
    if (!result.ok) return fail(err, result.message);

    // An empty detail means that nothing was left out. Otherwise the bundle exists all the same,
    // so its line still goes to `out`, while the detail goes to `err` and turns the exit code into
    // 1.
    const auto [created, detail] = createdMessage(result);
    out << created << "\n";
    if (detail.empty()) return ExitOk;
    err << Prefix << detail << "\n";
    return ExitPartial;
}

} // namespace slidora::cli
