#pragma once
// Unpacks a self-extracting bundle: the stub program's image, followed directly by an LHA
// archive of the stand-alone show. The archive starts where the image ends (see
// findElfImageEnd); every member is checked (header, safe name, CRC) as it is read and written
// into a new private folder (see UnpackFolder), streamed a chunk at a time so that memory stays
// small whatever a member claims to hold.
//
// Members are independent, so they are decoded side by side, one worker thread per processor.
// The caller names the members it needs first (the player and the libraries it loads), which
// are written first, in that order; the others follow largest first (the image data at once),
// which ends the whole soonest. The caller may wait for a few members (waitFor) and go on with
// them before the rest is out.
//
// The member to start is the one named like the bundle's own file, letter case ignored, since
// member names are stored upper-cased. Recipients rename files ("show (1).exe"), so when no
// member bears the bundle's name the first member is started: the exporter always writes the
// player first. The exporter writes the slide list last, so an archive cut at a member boundary
// is recognised as damaged by its missing last member.
//
// Before anything is written the headers are read through once: the members' total size must
// stay within a sane multiple of the archive's size and within the free space, and their number
// within a bound, so a few kilobytes crafted to expand to gigabytes never reach the disk.
//
// A bundle that is damaged in any way yields a message and no folder: whatever was written is
// removed again.

#include "platform/stub/unpackfolder.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace slidora::stub {

struct BundleArchive {
    bool ok = false;
    std::span<const std::uint8_t> archive; ///< the bytes after the stub's image, when ok
    std::string message;                   ///< when !ok
};

/// The archive part of `bundle`; a bundle with nothing after the stub's image is refused.
BundleArchive locateBundleArchive(std::span<const std::uint8_t> bundle);

/// The member every bundle's archive ends with.
inline constexpr std::string_view ClosingMemberName = "IMAGES.SLD";

struct UnpackLimits {
    std::size_t maxMembers = 4096;
    /// Unpacked bytes per archive byte, at most: shows hold photos that hardly compress.
    std::uint64_t maxExpansion = 128;
    /// Bytes left free in the temporary folder's file system after unpacking.
    std::uint64_t keepFree = 16u << 20;
};

struct UnpackOptions {
    UnpackLimits limits;
    /// Set (to a signal's number) by a signal handler: unpacking stops at the next chunk.
    const volatile std::sig_atomic_t* stop = nullptr;
    /// The free bytes in the folder's file system (freeSpace() when empty; tests replace it).
    std::function<std::int64_t(const std::filesystem::path&)> freeSpace;
    /// Worker threads that decode members; 0: one per processor (at most 8). When none can be
    /// started the caller's thread does the work.
    int workers = 0;
};

struct UnpackedBundle {
    std::optional<UnpackFolder> folder; ///< holds every member; removed when dropped unless kept
    std::string programName;            ///< the member to start, as stored
    bool programNamedLikeBundle = false; ///< false: the first member, for a renamed bundle
    std::vector<std::string> members;   ///< every member's name, as stored, in archive order
    std::string message;                ///< why nothing was unpacked, when there is no folder
};

/// Unpacks `bundle`, whose own file name is `bundleName`, into a new folder in `tempParent`.
UnpackedBundle unpackBundle(std::span<const std::uint8_t> bundle, std::string_view bundleName,
                            const std::filesystem::path& tempParent,
                            const UnpackOptions& options = {});

/// Unpacking under way. The bundle's bytes must outlive the object. Dropping it stops the
/// workers and removes the folder and everything in it, unless takeFolder() took it.
class BundleUnpacking {
public:
    /// Checks the archive (headers, names, sizes, the room it needs) and makes the folder;
    /// nothing is written before launch(). nullptr and `message` when the bundle is refused.
    static std::unique_ptr<BundleUnpacking> prepare(std::span<const std::uint8_t> bundle,
                                                    std::string_view bundleName,
                                                    const std::filesystem::path& tempParent,
                                                    const UnpackOptions& options,
                                                    std::string& message);
    /// The member `name` decoded and checked in memory, when it holds at most `limit` bytes;
    /// none when it is missing, larger or damaged (writing it will say how).
    std::optional<std::vector<std::uint8_t>> peek(std::string_view name, std::size_t limit) const;
    /// Starts writing: the members named in `first` (as stored) in that order, then the others,
    /// largest first.
    void launch(const std::vector<std::string>& first);
    /// prepare() and launch() with the program first.
    static std::unique_ptr<BundleUnpacking> start(std::span<const std::uint8_t> bundle,
                                                  std::string_view bundleName,
                                                  const std::filesystem::path& tempParent,
                                                  const UnpackOptions& options,
                                                  std::string& message);
    ~BundleUnpacking();
    BundleUnpacking(const BundleUnpacking&) = delete;
    BundleUnpacking& operator=(const BundleUnpacking&) = delete;

    /// Waits until the members named (as stored) are written and checked; names that are no
    /// member are passed over. False when unpacking failed or was stopped first (message()).
    bool waitFor(const std::vector<std::string>& names);
    /// Waits for every member and for the workers to end; false as for waitFor().
    bool finish();
    /// Stops writing, for a failure found elsewhere, and waits for the workers to end:
    /// waitFor() and finish() then return false.
    void stop();
    /// Why unpacking failed; empty while it has not.
    std::string message() const;

    bool holds(std::string_view name) const;
    const std::string& programName() const { return mMembers[mProgram].name; }
    bool programNamedLikeBundle() const { return mProgramNamedLikeBundle; }
    /// Every member's name, as stored, in archive order.
    std::vector<std::string> members() const;
    const std::filesystem::path& folderPath() const { return mFolderPath; }

    /// Calls `work` with the folder, while no worker creates a file in it.
    template <typename Work>
    decltype(auto) withFolder(Work&& work) {
        const std::lock_guard lock(mMutex);
        return work(*mFolder);
    }
    /// The folder, after finish() returned true; the caller removes it.
    UnpackFolder takeFolder();

private:
    struct Member {
        std::string name;
        std::size_t offset = 0; ///< of its header in the archive
        std::uint32_t size = 0;
        bool program = false;
        enum class State { Waiting, Writing, Done, Failed } state = State::Waiting;
    };

    BundleUnpacking() = default;
    void startWorkers(int workers);
    void work();
    /// Runs the next member in the queue; false when none is left or unpacking stopped.
    bool runNext(std::unique_lock<std::mutex>& lock);
    std::string write(const Member& member, std::size_t index);
    bool stopped() const;
    bool allDone(const std::vector<std::size_t>& members) const;

    std::span<const std::uint8_t> mArchive;
    const volatile std::sig_atomic_t* mSignal = nullptr;
    std::vector<Member> mMembers;
    std::size_t mProgram = 0;
    bool mProgramNamedLikeBundle = false;
    int mWorkerCount = 1;
    std::vector<std::size_t> mQueue; ///< members in the order they are taken
    std::size_t mNext = 0;           ///< in mQueue
    std::optional<UnpackFolder> mFolder;
    std::filesystem::path mFolderPath;

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::atomic<bool> mStop{false};
    std::string mFailure;
    std::size_t mFailedMember = SIZE_MAX;
    std::vector<std::thread> mWorkers;
};

} // namespace slidora::stub
