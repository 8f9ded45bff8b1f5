/*
 * Builds a stand-alone show: one bundle that holds the player, the imaging library, any runtime
 * libraries, the pictures, the sounds and the slide list. runStandaloneBuild() checks the request,
 * clears stale leftovers, opens a private working folder and hands it to a Builder. The Builder
 * first writes the picture data and stages the sounds, rewriting copies of the slide records to
 * point into the bundle, then writes the slide list, stages the program files and packs
 * everything. An unreadable picture or sound is noted in the result and the build goes on, while a
 * failed write ends it with a message. The helpers outside the Builder check names, find the data
 * files and word the messages.
 */
#include "editor/standalone/standalonebuild.h"

#include "editor/standalone/exportdebris.h"
#include "editor/standalone/picconversionqueue.h"
#include "editor/standalone/stagingfolder.h"
#include "model/filesink.h"
#include "model/slidelistfile.h"
#include "platform/lha/lhamemberheader.h"
#include "platform/media/sounddecoder.h"
#include "platform/stub/portablerun.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <system_error>

namespace slidora {

namespace fs = std::filesystem;

namespace {

// Pictures of these kinds go into the bundle as PIC: the six the export has always converted,
// and the kinds the editor lists beyond them.
constexpr std::array<std::string_view, 14> ConvertedExtensions{
    ".bmp", ".dib", ".pcx", ".png", ".tga", ".tif", ".tiff",
    ".heic", ".heif", ".avif", ".webp", ".jpeg", ".jpe", ".jfif"};

/// Image data is copied through a buffer of this size; pictures are never read whole.
constexpr std::size_t CopyBlockSize = 2048;
/// Offsets in the slide list are signed 32-bit numbers.
constexpr std::uint64_t MaxImageDataBytes = std::numeric_limits<std::int32_t>::max();

// Cuts bytes up to and including the space from both ends. The cast matters: with a signed char,
// the bytes of accented letters would be negative and be cut as well. The result is a view into
// the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// Changes a to z only and ignores the locale, so the bytes of a multi-byte character pass through
// untouched. Names are compared in this form wherever case must not matter.
std::string upperAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string lowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/// The part after the last folder separator; '\' counts too, for shows made on Windows.
std::string_view bareName(std::string_view path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Gives the extension with its dot in lower case, or an empty string. The folder part is cut off
// first, so a dot in a folder name does not count: "old.shows/pic" has no extension, while
// "a.b.PNG" gives ".png".
std::string extensionOf(std::string_view path) {
    const std::string_view name = bareName(path);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : lowerAscii(name.substr(dot));
}

/// A path held in a record, as a file name of this system.
/// A name holding a NUL names no file: the system would read it only up to the NUL.
bool namesAFile(std::string_view text) { return text.find('\0') == std::string_view::npos; }

// Trims the record's text and converts it to UTF-8 before making a path of it. Music tracks do not
// come from slide records and skip this step.
fs::path recordPath(std::string_view text) { return fs::path(recordTextToUtf8(trimmed(text))); }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The outcomes are kept apart because writeImage() treats them differently: a file that did not
// open costs one slide its picture, a failed write ends the build, and a failed read does either,
// depending on whether bytes were already written.
enum class CopyOutcome { Copied, NotOpened, ReadFailed, WriteFailed };

/// Appends the file at `source` to `sink` in blocks of CopyBlockSize bytes.
CopyOutcome appendFileTo(FileSink& sink, const fs::path& source, std::uint64_t& written) {
    const FilePtr in(openFile(source, "rb"));
    if (!in) return CopyOutcome::NotOpened;
    std::array<std::uint8_t, CopyBlockSize> buffer;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0) {
            if (!sink.write(std::span(buffer.data(), n))) return CopyOutcome::WriteFailed;
            // Counted block by block rather than at the end, so after a failure the caller can
            // tell whether any bytes reached the sink.
            written += n;
        }
        // A short block means the end of the file or an error, and only ferror() tells which. A
        // file of 5000 bytes comes as 2048, 2048 and 904; one of 4096 needs a third read that
        // returns 0.
        if (n < buffer.size()) return std::ferror(in.get()) ? CopyOutcome::ReadFailed
                                                             : CopyOutcome::Copied;
    }
}

/// Gives each distinct sound file one member name. Two different files with the same bare
/// name (bell.wav from two folders) would otherwise share one member and the first slide
/// would play the second's sound: the later file is named bell_2.wav instead. Names of the
/// bundle's own members are never taken.
class SoundNames {
public:
    explicit SoundNames(std::initializer_list<std::string_view> reserved) {
        for (std::string_view name : reserved) reserve(name);
    }
    // Names are kept in upper case because the archive stores them that way: Bell.wav and BELL.WAV
    // would end up as the same member.
    void reserve(std::string_view name) { mTaken.insert(upperAscii(name)); }

    /// The member name for `source`; `isNew` tells whether it was given just now.
    std::string nameFor(const fs::path& source, bool& isNew) {
        std::error_code ec;
        // The canonical path is the key, so two spellings of one path, or a link and its target,
        // share a member. If it cannot be worked out, the path as given serves.
        fs::path key = fs::weakly_canonical(source, ec);
        if (ec) key = source;
        const auto known = mNames.find(key);
        isNew = known == mNames.end();
        if (!isNew) return known->second;
        const std::string bare = source.filename().string();
        std::string name = bare;
        const auto dot = bare.rfind('.');
        // A leading dot does not start an extension: ".wav" is all stem, and its second form is
        // ".wav_2".
        const std::string stem = dot == std::string::npos || dot == 0 ? bare : bare.substr(0, dot);
        const std::string ext = stem.size() == bare.size() ? std::string() : bare.substr(dot);
        // Counts up until a name is free, against sounds and reserved names alike. With bell.wav
        // and bell_2.wav taken, a third file of that name becomes bell_3.wav.
        for (int n = 2; mTaken.count(upperAscii(name)) != 0; ++n)
            name = stem + "_" + std::to_string(n) + ext;
        mTaken.insert(upperAscii(name));
        mNames.emplace(key, name);
        return name;
    }

    /// Forgets a name whose file could not be staged.
    void drop(const fs::path& source, const std::string& name) {
        // The key must be worked out just as in nameFor(), or the entry would stay and later
        // slides would be given a member that was never stored. Once dropped, the same file counts
        // as new and is tried again.
        std::error_code ec;
        fs::path key = fs::weakly_canonical(source, ec);
        mNames.erase(ec ? source : key);
        mTaken.erase(upperAscii(name));
    }

private:
    // Maps the canonical source path to the member name it was given.
    std::map<fs::path, std::string> mNames;
    // Upper-case names in use, both the reserved ones and those given to sounds.
    std::set<std::string> mTaken;
};

/// One build, from the working folder to the finished bundle.
class Builder {
public:
    // Keeps references to the request and the progress callback, so both must outlive the Builder.
    // The names of the bundle's own members are reserved here, before any sound can ask for one.
    Builder(const StandaloneBuildRequest& request, const BuildProgress& progress,
            const fs::path& staging)
        : mRequest(request), mProgress(progress), mStaging(staging),
          mPlayerName(request.target.filename().string()),
          mSounds({SlideListFileName, ImageDataFileName, LibraryMemberName, mPlayerName}) {
        if (request.runtimeFiles.empty()) return;
        mSounds.reserve(stub::RuntimeListName);
        for (const fs::path& file : request.runtimeFiles) mSounds.reserve(file.filename().string());
    }

    // Runs the steps in order and stops at the first that fails; that step has already set the
    // message through fail(). The result is moved out, so a Builder serves for one run only.
    StandaloneBuildResult run() {
        if (!writeSlideData()) return std::move(mResult);
        say(creatingText());
        if (!stageDataFile(PlayerDataFile, mPlayerName, "the player") ||
            !stageDataFile(LibraryDataFile, LibraryMemberName, "the imaging library") ||
            !stageRuntime() || !writeBundle())
            return std::move(mResult);
        mResult.ok = true;
        return std::move(mResult);
    }

private:
    void say(const std::string& text) {
        if (mProgress) mProgress(text);
    }
    // Returns false so that a step can record its message and give up in one statement.
    bool fail(std::string message) {
        mResult.ok = false;
        mResult.message = std::move(message);
        return false;
    }

    // Both picturesToConvert() and writeImage() ask this same question. If their answers differed,
    // the queue's numbering would slip and slides would get each other's pictures.
    static bool isConverted(std::string_view image) {
        return hasImageFile(image) && namesAFile(image) && convertsToPic(image);
    }

    // Lists the pictures in slide order, one entry for each slide that needs a conversion, repeats
    // included. For a.bmp, b.jpg and c.png the list is a.bmp and c.png, so the third slide takes
    // conversion 1.
    std::vector<std::string> picturesToConvert() const {
        std::vector<std::string> paths;
        for (const TSlideRecord& slide : mRequest.slides)
            if (isConverted(slide.ImageFile.view()))
                paths.push_back(recordPath(slide.ImageFile.view()).string());
        return paths;
    }

    // Writes the picture data and the slide list, and stages the sounds on the way. The list has
    // to come last, since it holds the offsets and member names that are known only once the
    // pictures and sounds are done.
    bool writeSlideData() {
        FileSink defaultSink;
        FileSink& data = mRequest.imageDataSink ? *mRequest.imageDataSink : defaultSink;
        const fs::path dataPath = mStaging / ImageDataFileName;
        if (!data.create(dataPath))
            return fail("Cannot create " + quoted(dataPath) + ": " + data.error());

        // Zero or a negative number in the request means the queue's own default.
        const int workers =
            mRequest.workers > 0 ? mRequest.workers : PicConversionQueue::defaultWorkers();
        PicConversionQueue conversions(picturesToConvert(), mRequest.quality, workers,
                                       2 * workers);
        // The index of the next conversion to take. It moves only for slides whose picture is
        // converted, so it can lag behind the slide number.
        std::size_t nextConversion = 0;
        std::vector<TSlideRecord> records;
        records.reserve(mRequest.slides.size());
        const int count = static_cast<int>(mRequest.slides.size());
        for (int i = 0; i < count; ++i) {
            say(processingText(i + 1, count));
            // Works on a copy: the request's slides keep their original paths.
            TSlideRecord record = mRequest.slides[static_cast<std::size_t>(i)];
            if (!writeImage(data, record, i + 1, conversions, nextConversion)) {
                data.close();
                return false;
            }
            // Returns nothing to check, because a sound that cannot be packed never stops the
            // build.
            packSound(record, i + 1);
            records.push_back(record);
        }
        // Closing is checked too, so an error that shows up only then still fails the build.
        if (!data.close())
            return fail("Cannot write " + quoted(dataPath) + ": " + data.error());

        ShowExtension extension = mRequest.extension;
        // Music comes after the slides, so slide sounds get first pick of the names, and a track
        // that is also a slide's sound reuses its member.
        extension.music = packMusic(extension.music);
        const FileWriteResult list =
            writeSlideList(mStaging / SlideListFileName, records, extension, mRequest.slideListSink);
        if (!list.ok) return fail(list.message);
        mResult.imageDataBytes = mOffset;
        return true;
    }

    /// Appends the slide's picture to images.dat and points its record at it; a picture that
    /// cannot be opened or converted leaves its slide blank. False on a write error.
    bool writeImage(FileSink& data, TSlideRecord& record, int slide,
                    PicConversionQueue& conversions, std::size_t& nextConversion) {
        const std::string_view image = record.ImageFile.view();
        if (!hasImageFile(image)) {
            // An empty image name would otherwise point at the next slide's picture.
            record.ImageFile.assign(BlankImage);
            return true;
        }
        // Where this picture will begin. Pictures of 1000 and 500 bytes get the offsets 0 and
        // 1000, and mOffset then stands at 1500.
        const std::uint64_t start = mOffset;
        // Has to come before the choice below: isConverted() is false for such a name, which would
        // send it to the plain copy.
        if (!namesAFile(image)) return skipImage(record, slide);
        if (isConverted(image)) {
            // The index moves on even when the conversion failed, so the next converted slide
            // still gets its own picture.
            const PicConversion pic = conversions.take(nextConversion++);
            if (!pic.ok()) return skipImage(record, slide);
            if (!fitsImageData(pic.bytes.size())) return false;
            if (!data.write(pic.bytes)) return failWrite(data);
            mOffset += pic.bytes.size();
        } else {
            const fs::path source = recordPath(image);
            std::error_code ec;
            const std::uint64_t size = fs::file_size(source, ec);
            // Only regular files are copied; a folder, a pipe or a device leaves the slide blank,
            // as a missing file does.
            if (ec || !fs::is_regular_file(source, ec)) return skipImage(record, slide);
            if (!fitsImageData(size)) return false;
            // mOffset is passed by reference and grows with each block, which is what the
            // comparison with `start` below relies on.
            switch (appendFileTo(data, source, mOffset)) {
            case CopyOutcome::Copied: break;
            case CopyOutcome::NotOpened: return skipImage(record, slide);
            case CopyOutcome::ReadFailed:
                // A file that gives nothing (/proc/self/mem, say) is left out like any other
                // unreadable picture; one that fails halfway has put bytes we cannot take back.
                if (mOffset == start) return skipImage(record, slide);
                return fail("Cannot read " + quoted(source) + " while packing it");
            case CopyOutcome::WriteFailed: return failWrite(data);
            }
            if (!fitsImageData(0)) return false; // the file grew while it was copied
        }
        // The record now holds the offset as decimal text in place of a file name.
        record.ImageFile.assign(std::to_string(start));
        return true;
    }

    // Returns true because a blank slide is no reason to stop. The name is saved for the report
    // before the record is overwritten.
    bool skipImage(TSlideRecord& record, int slide) {
        mResult.skippedImages.push_back({slide, std::string(trimmed(record.ImageFile.view()))});
        record.ImageFile.assign(BlankImage);
        return true;
    }

    void skipSound(TSlideRecord& record, int slide) {
        mResult.skippedSounds.push_back({slide, std::string(trimmed(record.AudioFile.view()))});
        record.AudioFile.assign(""); // the player has nothing to play, nor a path to try
    }
    // The limit itself is allowed: with 2147483000 bytes written, 647 more fit and 648 do not. A
    // refusal sets the build's message, so callers just return false.
    bool fitsImageData(std::uint64_t more) {
        if (mOffset + more <= MaxImageDataBytes) return true;
        return fail("The pictures of this show take more than 2 GB; a stand-alone show "
                    "cannot hold them");
    }
    bool failWrite(const FileSink& data) {
        return fail("Cannot write " + quoted(mStaging / ImageDataFileName) + ": " + data.error());
    }

    /// Stages the slide's sound and names it by its member; a missing sound keeps its path.
    void packSound(TSlideRecord& record, int slide) {
        const std::string_view audio = trimmed(record.AudioFile.view());
        if (audio.empty()) return;
        if (!namesAFile(audio)) return skipSound(record, slide);
        const fs::path source = recordPath(audio);
        std::error_code ec;
        // Looks at the link itself, not at its target. A dangling link therefore counts as
        // present, fails the next test and is left out, while a path with nothing there stays in
        // the record.
        if (!fs::exists(fs::symlink_status(source, ec))) return; // may exist where it plays
        if (!fs::is_regular_file(source, ec)) return skipSound(record, slide);
        if (!isSound(source)) {
            // Each such file is listed once however many slides use it, whereas skippedSounds gets
            // an entry for each slide.
            if (std::find(mResult.notSounds.begin(), mResult.notSounds.end(), source) ==
                mResult.notSounds.end())
                mResult.notSounds.push_back(source);
            record.AudioFile.assign(""); // the player has nothing to play, nor a path to try
            return;
        }
        bool isNew = false;
        const std::string name = mSounds.nameFor(source, isNew);
        if (isNew) {
            // A true value here is an error code, so this branch is the failure. The name is given
            // back, and a later slide with the same sound tries the copy again.
            if (copyIntoStaging(source, mStaging / name)) {
                mSounds.drop(source, name);
                return skipSound(record, slide);
            }
            mMembers.push_back({name, mStaging / name});
        }
        record.AudioFile.assign(name);
    }

    /// Stages the music's tracks as members and names them by their members; a track that
    /// cannot be packed is left out of the music.
    ShowMusic packMusic(const ShowMusic& music) {
        // The copy keeps the other music settings; only the track list is built anew, in its old
        // order.
        ShowMusic packed = music;
        packed.tracks.clear();
        for (const std::string& track : music.tracks) {
            const fs::path source(track);
            std::error_code ec;
            if (!namesAFile(track) || !fs::is_regular_file(source, ec) || !isSound(source)) {
                mResult.skippedMusic.push_back(track);
                continue;
            }
            bool isNew = false;
            const std::string name = mSounds.nameFor(source, isNew);
            if (isNew) {
                if (copyIntoStaging(source, mStaging / name)) {
                    mSounds.drop(source, name);
                    mResult.skippedMusic.push_back(track);
                    continue;
                }
                mMembers.push_back({name, mStaging / name});
            }
            // A track listed twice stays twice in the music but is stored once, since the second
            // time nameFor() returns the known name.
            packed.tracks.push_back(name);
        }
        return packed;
    }

    // A file counts as a sound when the decoder can open it, unless the request brings its own
    // test.
    bool isSound(const fs::path& source) const {
        if (mRequest.isSound) return mRequest.isSound(source);
        SoundDecoder decoder;
        return decoder.openFile(source).ok;
    }

    // Returns an error code that is true on failure. Overwriting lets a second try replace what an
    // earlier failed copy left under the same name.
    std::error_code copyIntoStaging(const fs::path& from, const fs::path& to) const {
        if (mRequest.copyFile) return mRequest.copyFile(from, to);
        std::error_code ec;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        return ec;
    }

    bool stageDataFile(std::string_view dataFile, std::string_view name, const char* what) {
        const fs::path source = mRequest.dataFolder / dataFile;
        const fs::path staged = mStaging / name;
        const std::error_code ec = copyIntoStaging(source, staged);
        if (ec)
            return fail(std::string("Cannot copy ") + what + " " + quoted(source) + ": " +
                        ec.message());
        // Puts the file behind the program files already staged but ahead of the sounds, which
        // were staged earlier. With sounds A and B present, the player goes in at 0 and the
        // library at 1, giving player, library, A, B.
        mMembers.insert(mMembers.begin() + mDataMembers++, {std::string(name), staged});
        return true;
    }

    /// A portable show's libraries under their own names, and the list that lets the stub
    /// give them those names back after the archive has stored them upper-cased.
    bool stageRuntime() {
        // With no runtime files the show is not portable, and it gets no list either.
        if (mRequest.runtimeFiles.empty()) return true;
        std::vector<std::string> names;
        for (const fs::path& file : mRequest.runtimeFiles) {
            const std::string name = file.filename().string();
            if (const std::error_code ec = copyIntoStaging(file, mStaging / name))
                return fail("Cannot copy the library " + quoted(file) + ": " + ec.message());
            mMembers.insert(mMembers.begin() + mDataMembers++, {name, mStaging / name});
            names.push_back(name);
        }
        const fs::path list = mStaging / stub::RuntimeListName;
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out << stub::runtimeList(names);
        // Flushing forces the buffered text out, so a full disk shows up here and not unnoticed
        // when the stream is destroyed.
        if (!out.flush()) return fail("Cannot write " + quoted(list));
        mMembers.insert(mMembers.begin() + mDataMembers++, {std::string(stub::RuntimeListName), list});
        return true;
    }

    bool writeBundle() {
        // The player first and the slide list last: see runStandaloneBuild().
        std::vector<BundleMember> members(mMembers.begin(), mMembers.begin() + mDataMembers);
        members.push_back({std::string(ImageDataFileName), mStaging / ImageDataFileName});
        // The sounds follow the picture data. The whole order is player, library, runtime
        // libraries and their list, pictures, sounds, slide list.
        members.insert(members.end(), mMembers.begin() + mDataMembers, mMembers.end());
        members.push_back({std::string(SlideListFileName), mStaging / SlideListFileName});

        // Written beside the target and renamed over it only when whole, so a failure never
        // leaves a broken bundle or costs the file being replaced.
        const fs::path partial = partialPath();
        // The reference keeps the chosen writer alive to the end of the method, even though the
        // expression yields a temporary.
        const BundleWriter& writer =
            mRequest.bundleWriter ? mRequest.bundleWriter : BundleWriter(writeBundleWithStub);
        const BundleResult written =
            writer(partial, mRequest.dataFolder / StubDataFile, members);
        std::error_code removal;
        if (!written.ok) {
            // The outcome of the removal is ignored, so the message still gives the reason for the
            // failed write. The target has not been touched yet.
            fs::remove(partial, removal);
            return fail("Cannot write " + quoted(mRequest.target) + ": " + written.message);
        }
        std::error_code ec;
        fs::rename(partial, mRequest.target, ec);
        if (ec) {
            fs::remove(partial, removal);
            return fail("Cannot write " + quoted(mRequest.target) + ": " + ec.message());
        }
        return true;
    }

    // Adds a random suffix to the target's full name, as in show.~0A1B2C.part. Staying in the
    // target's folder keeps the later rename within one file system. Dangling links count as taken
    // names.
    fs::path partialPath() const {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<std::uint32_t> pick(0, 0xFFFFFF);
        fs::path candidate;
        for (int attempt = 0; attempt < 100; ++attempt) {
            candidate = mRequest.target;
            char suffix[20];
            std::snprintf(suffix, sizeof suffix, ".~%06X.part", pick(random));
            candidate += suffix;
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(candidate, ec))) break;
        }
        return candidate;
    }

    const StandaloneBuildRequest& mRequest;
    const BuildProgress& mProgress;
    const fs::path mStaging;
    // Must be declared before mSounds: members are initialized in this order, and mSounds reads
    // the player's name.
    const std::string mPlayerName;
    SoundNames mSounds;
    StandaloneBuildResult mResult;
    // Bytes of picture data written so far, which is also where the next picture starts.
    std::uint64_t mOffset = 0;
    std::vector<BundleMember> mMembers; ///< the player and library first, then sounds
    // How many entries at the front of mMembers are program files; the entries from this index on
    // are sounds.
    std::ptrdiff_t mDataMembers = 0;
};

// Returns the first problem found as text for the user, or an empty string when the build may
// start. It creates and changes nothing.
std::string checkRequest(const StandaloneBuildRequest& request) {
    if (request.slides.empty()) return "The show has no slides.";
    if (request.slides.size() > static_cast<std::size_t>(MaxSlides))
        return "A show holds at most " + std::to_string(MaxSlides) + " slides.";
    if (std::string problem = checkBundleName(request.target); !problem.empty()) return problem;
    // Compared in upper case, as the archive stores names, so a target that differs from an own
    // member only in case is refused as well.
    const std::string name = upperAscii(request.target.filename().string());
    for (std::string_view own : {SlideListFileName, ImageDataFileName, LibraryMemberName})
        if (name == upperAscii(own))
            return "A stand-alone show cannot be named " + std::string(own) + ".";
    // Gathers all the absent files, so that one message names them together.
    std::string missing;
    for (std::string_view file : {StubDataFile, PlayerDataFile, LibraryDataFile}) {
        std::error_code ec;
        if (!fs::is_regular_file(request.dataFolder / file, ec))
            missing += (missing.empty() ? "" : ", ") + std::string(file);
    }
    if (!missing.empty())
        return "Missing in " + quoted(request.dataFolder) + ": " + missing +
               " (needed to build a stand-alone show).";
    return {};
}

// Prefers the request's folder, then the system's temporary folder, then the data folder. The
// stale-folder cleanup and the new working folder both ask here, so they look in the same place.
fs::path temporaryBaseFor(const StandaloneBuildRequest& request) {
    if (!request.temporaryBase.empty()) return request.temporaryBase;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec || base.empty() ? request.dataFolder : base;
}

} // namespace

// Returns why the target cannot be used, or an empty string. A path that ends in a separator has
// no file name and is refused first.
std::string checkBundleName(const fs::path& target) {
    const std::string name = target.filename().string();
    if (name.empty()) return "No file name was given for the stand-alone show.";
    const std::string refused = "Cannot use " + quoted(target) + " for a stand-alone show: ";
    std::error_code ec;
    if (fs::is_directory(target, ec)) return refused + "it is a folder.";
    // The size is in bytes, not characters: an accented letter in UTF-8 takes two or more.
    if (name.size() > lha::MaxMemberNameLength)
        return refused + "its name is longer than " + std::to_string(lha::MaxMemberNameLength) +
               " bytes, the most the show's archive can store.";
    if (!lha::isSafeMemberName(lha::upperCaseAscii(name)))
        return refused + "its name may not start with a drive letter and a colon, nor hold a "
                         "backslash or control characters.";
    return {};
}

bool hasStandaloneDataFiles(const fs::path& folder) {
    std::error_code ec;
    for (std::string_view file : {StubDataFile, PlayerDataFile, LibraryDataFile})
        if (!fs::is_regular_file(folder / file, ec)) return false;
    return true;
}

// The order is the order of preference. The ".." is resolved in the text alone, without asking the
// disk: /opt/app/bin gives /opt/app/editor as the last candidate.
std::vector<fs::path> dataFolderCandidates(const fs::path& programFolder) {
    return {programFolder, (programFolder / SLIDORA_DATA_FROM_PROGRAM).lexically_normal(),
            (programFolder / ".." / "editor").lexically_normal()};
}

// Takes the first candidate that holds all three files; a folder with only some of them is passed
// over.
std::optional<fs::path> findDataFolder(const fs::path& programFolder) {
    for (const fs::path& folder : dataFolderCandidates(programFolder))
        if (hasStandaloneDataFiles(folder)) return folder;
    return std::nullopt;
}

// Only the given name is upper-cased, so BlankImage itself has to stay in upper case for this to
// match.
bool isBlankImage(std::string_view imageFile) {
    return upperAscii(trimmed(imageFile)) == BlankImage;
}

bool hasImageFile(std::string_view imageFile) {
    return !trimmed(imageFile).empty() && !isBlankImage(imageFile);
}

// Goes by the extension alone and does not look into the file. "photo.JPEG" is converted, while
// "photo.jpg" is not in the table and is copied as it is.
bool convertsToPic(std::string_view fileName) {
    const std::string ext = extensionOf(trimmed(fileName));
    return std::find(ConvertedExtensions.begin(), ConvertedExtensions.end(), ext) !=
           ConvertedExtensions.end();
}

std::string processingText(int slide, int count) {
    return "Processing image " + std::to_string(slide) + " of " + std::to_string(count) + "..." +
           std::string(11, ' ');
}

std::string creatingText() { return "Creating Stand-alone Slidora..." + std::string(15, ' '); }

std::string creatingDoneText() {
    return "Creating Stand-alone Slidora...done" + std::string(15, ' ');
}

// Counts names in the records without looking at the disk: a missing file still counts, and a
// sound used by three slides counts three times.
BuildSummary summarizeShow(std::span<const TSlideRecord> slides) {
    BuildSummary summary;
    summary.totalSlides = static_cast<int>(slides.size());
    for (const TSlideRecord& slide : slides) {
        if (hasImageFile(slide.ImageFile.view())) ++summary.imageFiles;
        if (!trimmed(slide.AudioFile.view()).empty()) ++summary.audioFiles;
    }
    return summary;
}

namespace {

// "NAME (slide N)", a NUL shown as \0.
std::string leftOutList(const std::vector<LeftOutFile>& files) {
    std::string list;
    for (const LeftOutFile& f : files) {
        std::string name;
        for (const char c : f.file) name += c == '\0' ? std::string("\\0") : std::string(1, c);
        list += (list.empty() ? "" : ", ") + name + " (slide " + std::to_string(f.slide) + ")";
    }
    return list;
}

} // namespace

// The first text is fixed; the second lists what was left out and is empty when nothing was. A
// single lost sound reads "1 sound could not be read and was left out: bell.wav (slide 3)."
std::pair<std::string, std::string> createdMessage(const StandaloneBuildResult& result) {
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string detail;
    if (!result.skippedImages.empty())
        detail = (result.skippedImages.size() == 1
                      ? std::string("1 image could not be read and became a blank slide: ")
                      : std::to_string(result.skippedImages.size()) +
                            " images could not be read and became blank slides: ") +
                 leftOutList(result.skippedImages) + ".";
    if (!result.skippedSounds.empty())
        detail += (detail.empty() ? "" : " ") +
                  count(result.skippedSounds.size(), "sound", "sounds") +
                  " could not be read and " + (result.skippedSounds.size() == 1 ? "was" : "were") +
                  " left out: " + leftOutList(result.skippedSounds) + ".";
    if (!result.notSounds.empty()) {
        std::string names;
        for (const fs::path& file : result.notSounds)
            names += (names.empty() ? "" : ", ") + file.string();
        detail += (detail.empty() ? "" : " ") +
                  std::string(result.notSounds.size() == 1
                                  ? "This file is not a sound and was left out: "
                                  : "These files are not sounds and were left out: ") +
                  names + ".";
    }
    if (!result.skippedMusic.empty()) {
        std::string names;
        for (const std::string& track : result.skippedMusic) names += (names.empty() ? "" : ", ") + track;
        detail += (detail.empty() ? "" : " ") +
                  count(result.skippedMusic.size(), "music track", "music tracks") +
                  " could not be read and " + (result.skippedMusic.size() == 1 ? "was" : "were") +
                  " left out: " + names + ".";
    }
    return {std::string(BuildCreatedText), detail};
}

// Returns a result with a message for every failure it foresees and turns standard exceptions into
// one too. Stale leftovers are cleared only after the request has passed its checks.
StandaloneBuildResult runStandaloneBuild(const StandaloneBuildRequest& request,
                                         const BuildProgress& progress) {
    StandaloneBuildResult result;
    result.message = checkRequest(request);
    if (!result.message.empty()) return result;
    removeStaleStagingFolders(temporaryBaseFor(request));
    const fs::path targetFolder = request.target.parent_path();
    // A bare file name such as "show" has an empty parent path, which stands for the current
    // folder.
    removeStalePartialBundles(targetFolder.empty() ? fs::path(".") : targetFolder);
    try {
        const StagingFolder staging(temporaryBaseFor(request));
        if (!staging.ok()) {
            result.message = staging.error();
            return result;
        }
        result = Builder(request, progress, staging.path()).run();
    } catch (const std::exception& e) { // out of memory, say: the working folder is removed
        // Drops whatever was in the result, so a failed build does not report half-finished lists.
        result = {};
        result.message = std::string("The stand-alone show could not be built: ") + e.what();
    } // the working folder is gone before the build says it is done
    if (result.ok && progress) progress(creatingDoneText());
    return result;
}

} // namespace slidora
