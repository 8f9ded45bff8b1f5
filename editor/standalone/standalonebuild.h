#pragma once
// Building a stand-alone show: the slide list "images.sld" and the image data "images.dat"
// made from the show, the player, the imaging library and the slides' sounds gathered in a
// private working folder, and all of it written as one self-extracting bundle. The editor's
// command and `slidora-cli export` both run this; neither the show nor any window is touched.
//
// No toolkit. runStandaloneBuild() runs on the caller's thread and calls `progress` there;
// the picture conversions run on worker threads meanwhile, and their results are written
// strictly in slide order, so the files are the same whatever the number of workers.

#include "editor/standalone/bundlewriter.h"
#include "editor/standalone/exportquality.h"
#include "model/showextension.h"
#include "model/sliderecord.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace slidora {

class FileSink;

/// The data files shipped beside the editor.
inline constexpr std::string_view StubDataFile = "slidora1.dat";
inline constexpr std::string_view PlayerDataFile = "slidora2.dat";
inline constexpr std::string_view LibraryDataFile = "slidora3.dat";
/// The imaging library's name inside the bundle.
inline constexpr std::string_view LibraryMemberName = "imw32d30.dll";
inline constexpr std::string_view ImageDataFileName = "images.dat";

inline constexpr std::string_view BuildCreatedText = "Stand-alone Slidora created.";

/// True when the three data files lie in `folder`.
bool hasStandaloneDataFiles(const std::filesystem::path& folder);
/// Where the data files are looked for, in order, from the folder of the running program:
/// beside it (the editor in a build tree), the installed data folder (../lib/slidora), and
/// beside the editor of a build tree (../editor, for slidora-cli).
std::vector<std::filesystem::path> dataFolderCandidates(const std::filesystem::path& programFolder);
/// The first candidate that holds all three data files.
std::optional<std::filesystem::path> findDataFolder(const std::filesystem::path& programFolder);

/// A slide whose image is the word "BLANK" (any letter case, spaces trimmed).
bool isBlankImage(std::string_view imageFile);
/// A slide with an image file: neither empty nor "BLANK" once spaces are trimmed.
bool hasImageFile(std::string_view imageFile);
/// Whether a picture with this file name is converted to PIC (by its extension, any letter
/// case); other pictures are packed as they are.
bool convertsToPic(std::string_view fileName);

/// The status texts of the build, with the trailing spaces the status label has always had.
std::string processingText(int slide, int count);
std::string creatingText();
std::string creatingDoneText();

/// The numbers the settings window shows before a build.
struct BuildSummary {
    int totalSlides = 0;
    int imageFiles = 0; ///< slides with an image file
    int audioFiles = 0; ///< slides naming a sound
};
BuildSummary summarizeShow(std::span<const TSlideRecord> slides);

struct StandaloneBuildRequest {
    std::vector<TSlideRecord> slides;     ///< the show, 1 to 500 slides
    /// The show's transitions and pan-and-zoom, carried into the slide list after its records.
    ShowExtension extension;
    std::filesystem::path target;         ///< the bundle to write
    std::filesystem::path dataFolder;     ///< holds slidora1.dat, slidora2.dat, slidora3.dat
    std::filesystem::path temporaryBase;  ///< empty: the system's temporary folder
    PicQuality quality;
    int workers = 0;                      ///< conversion threads; 0: one per processor
    /// A portable show's libraries and platform plug-in (collectPortableRuntime); empty for
    /// a show that plays on the desktop's own libraries.
    std::vector<std::filesystem::path> runtimeFiles;
    BundleWriter bundleWriter;            ///< empty: writeBundleWithStub
    // Test seams: where images.dat and images.sld are written (null: plain files), and how
    // the player, the library and the sounds are copied into the working folder (empty:
    // std::filesystem::copy_file, replacing).
    FileSink* imageDataSink = nullptr;
    FileSink* slideListSink = nullptr;
    /// Whether a slide's sound file is a sound the player can play (empty: the sound layer
    /// opens it); anything else is left out of the bundle.
    std::function<bool(const std::filesystem::path&)> isSound;
    std::function<std::error_code(const std::filesystem::path& from,
                                  const std::filesystem::path& to)>
        copyFile;
};

/// A slide's picture or sound that could not be read and was left out of the bundle.
struct LeftOutFile {
    int slide = 0;    ///< 1-based
    std::string file; ///< as the show names it
};

/// One rule for what cannot be read (missing, a folder, device or pipe, a name holding a
/// NUL, a file that fails to read or decode): it is left out of the bundle, named in the
/// closing message, and the build goes on. A slide whose picture is left out becomes blank; a
/// sound that is merely missing keeps its path (the show may be played where it exists).
struct StandaloneBuildResult {
    bool ok = false;
    std::string message;                    ///< the error, when !ok
    std::vector<LeftOutFile> skippedImages; ///< slides whose image could not be packed
    std::vector<LeftOutFile> skippedSounds; ///< slides whose sound could not be packed
    /// Music tracks that could not be packed (missing, unreadable, no sound): left out of the
    /// show's music, as the show names them.
    std::vector<std::string> skippedMusic;
    /// Files named as sounds that are not sounds, left out (a show from elsewhere could name
    /// any private file); each once.
    std::vector<std::filesystem::path> notSounds;
    std::uint64_t imageDataBytes = 0;
};

/// The two lines of the closing message of a successful build: "Stand-alone Slidora
/// created." and, when pictures or sounds had to be left out, how many and which.
std::pair<std::string, std::string> createdMessage(const StandaloneBuildResult& result);

using BuildProgress = std::function<void(const std::string& text)>;

/// Why `target` cannot name a stand-alone show (its name must be an archive member's name the
/// stub can unpack); empty when it can.
std::string checkBundleName(const std::filesystem::path& target);

/// Builds the bundle. On failure nothing is left behind: the working folder is removed and
/// the target is as it was before (the bundle is written under a temporary name beside it
/// and renamed over it only when complete). What killed builds left behind is removed first.
///
/// The bundle's archive starts with the player and ends with the slide list: the stub starts
/// the first member when the bundle was renamed, and knows an archive that lacks its last
/// member for a damaged one.
StandaloneBuildResult runStandaloneBuild(const StandaloneBuildRequest& request,
                                         const BuildProgress& progress = {});

} // namespace slidora
