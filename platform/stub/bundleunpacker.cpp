/*
 * Turns the archive appended to a program image into files in a new folder, in two passes over the
 * same bytes. The first reads the headers on the caller's thread, decides whether the bundle is
 * accepted and fixes the member list. The second takes members from a queue, on worker threads or,
 * when none could be started, inside the waiting call, and gives every member a reader of its own.
 * One mutex guards the queue position, member states and failure text, while an atomic flag and
 * the caller's signal variable end the work between chunks. Call order is prepare, launch, wait or
 * finish, then take the folder.
 */
#include "platform/stub/bundleunpacker.h"

#include "platform/lha/lhaarchivereader.h"
#include "platform/lha/lhaarchivewriter.h"
#include "platform/lha/lhamemberheader.h"
#include "platform/stub/elfimageend.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

namespace slidora::stub {

// The result is a view into `bundle`, not a copy. An image that ends at 1000 in a file of 1500
// bytes gives an archive of 500 bytes.
BundleArchive locateBundleArchive(std::span<const std::uint8_t> bundle) {
    BundleArchive result;
    const ElfImageEnd image = findElfImageEnd(bundle);
    if (!image.ok) {
        result.message = "the program file is damaged: " + image.message;
        return result;
    }
    // Must precede subspan(), whose offset may not lie past the end. An image ending exactly at
    // the file's size is refused too, since nothing follows it.
    if (image.end >= bundle.size()) {
        result.message = "no archive is appended to the program";
        return result;
    }
    result.ok = true;
    result.archive = bundle.subspan(static_cast<std::size_t>(image.end));
    return result;
}

namespace {

// Shared by the header pass, peek() and write(), so a member accepted in the outline is read under
// the same limits later.
lha::LhaReadOptions readOptions() {
    lha::LhaReadOptions options;
    options.maxMemberSize = static_cast<std::uint32_t>(lha::LhaArchiveWriter::MaxMemberSize);
    options.requireSafeNames = true;
    return options;
}

// Rounds up to whole units of 2^20 bytes: 1 byte gives "1 MB", 1048576 also "1 MB", 1048577 gives
// "2 MB".
std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

struct OutlinedMember {
    std::string name; ///< as stored
    std::size_t offset = 0;
    std::uint32_t size = 0;
};

/// What the archive holds, from its headers alone.
struct ArchiveOutline {
    // Empty when the archive is accepted. When it is set, the other fields may be half filled and
    // are not to be used.
    std::string problem;
    std::uint64_t unpackedBytes = 0;
    std::vector<OutlinedMember> members;
    std::size_t program = 0; ///< the member to start
    bool namedLikeBundle = false;
};

// `wanted` must already be upper-cased, because member names are upper-cased before the
// comparison. Data is skipped here, so a fault inside a member's data may show up later, in peek()
// or write().
ArchiveOutline outlineArchive(std::span<const std::uint8_t> archive, const std::string& wanted,
                              const UnpackLimits& limits) {
    ArchiveOutline outline;
    lha::LhaArchiveReader reader(archive, readOptions());
    lha::LhaMemberHeader header;
    std::set<std::string> names;
    for (;;) {
        // Taken before nextHeader() moves the reader on: peek() and write() seek back to the
        // header, not to the data behind it.
        const std::size_t offset = reader.offset();
        const lha::LhaReadStatus status = reader.nextHeader(header);
        if (status == lha::LhaReadStatus::End)
            break;
        if (status == lha::LhaReadStatus::Error || reader.skipData() != lha::LhaReadStatus::Member) {
            outline.problem = "the archive is damaged: " + reader.error();
            return outline;
        }
        // Tested before the member is added, so the list stays within the limit: with 4096
        // allowed, the 4097th header ends the pass.
        if (outline.members.size() + 1 > limits.maxMembers) {
            outline.problem = "the archive holds more than " + std::to_string(limits.maxMembers) +
                              " members; no show has that many";
            return outline;
        }
        // Members are looked up by name in peek(), launch() and waitFor(), and two equal names
        // would mean one file written twice. The comparison is exact, so names differing in letter
        // case count as different here.
        if (!names.insert(header.name).second) {
            outline.problem = "the archive holds \"" + header.name + "\" twice";
            return outline;
        }
        const std::string name = lha::upperCaseAscii(header.name);
        if (name == wanted) {
            // Reached by names that differ in case, such as "show.exe" and "SHOW.EXE": both match,
            // and there would be no telling which to start.
            if (outline.namedLikeBundle) {
                outline.problem = "the archive holds two members named " + wanted;
                return outline;
            }
            outline.namedLikeBundle = true;
            // The member is added below, so the current size is the index it will get.
            outline.program = outline.members.size();
        }
        outline.members.push_back({header.name, offset, header.originalSize});
        outline.unpackedBytes += header.originalSize;
    }
    // The empty test comes first because back() needs at least one member.
    if (outline.members.empty())
        outline.problem = "the archive holds no members";
    else if (lha::upperCaseAscii(outline.members.back().name) != ClosingMemberName)
        outline.problem = "the archive ends early (its last member, " +
                          std::string(ClosingMemberName) + ", is missing): the show is damaged";
    return outline;
}

// Returns an empty string when the members fit. With an expansion limit of 128, an archive of 1000
// bytes may claim 128000 bytes but not 128001.
std::string checkRoom(const ArchiveOutline& outline, std::size_t archiveBytes,
                      const std::filesystem::path& parent, const UnpackOptions& options) {
    const UnpackLimits& limits = options.limits;
    if (outline.unpackedBytes > static_cast<std::uint64_t>(archiveBytes) * limits.maxExpansion)
        return "the archive claims to unpack " + std::to_string(archiveBytes) + " bytes into " +
               std::to_string(outline.unpackedBytes) +
               " bytes, far more than any show: it is damaged or hostile";
    // A negative result means the free space is unknown, and the check is skipped; testing the
    // sign first also keeps it from turning into a huge unsigned number. With 16 MB to keep free,
    // members of 100 MB need 116 MB.
    const std::int64_t free = options.freeSpace ? options.freeSpace(parent) : freeSpace(parent);
    if (free >= 0 && outline.unpackedBytes + limits.keepFree > static_cast<std::uint64_t>(free))
        return "the show needs " + megabytes(outline.unpackedBytes) + " in " + parent.string() +
               ", which has " + megabytes(static_cast<std::uint64_t>(free)) +
               " free; free some space or set TMPDIR to a folder with more";
    return {};
}

// This text and the next are markers as well as messages: runNext() compares failures with them to
// decide which one to keep.
constexpr std::string_view StoppedBySignal = "stopped by a signal";
/// What a member says that stopped because unpacking stopped for another reason.
constexpr std::string_view Stopped = "stopped";
constexpr int MaxWorkers = 8;

// hardware_concurrency() may return 0, which the clamp raises to 1. The cap of 8 applies to that
// automatic choice, not to a count the caller sets. Three members on eight processors get three
// workers.
int workerCount(const UnpackOptions& options, std::size_t members) {
    int workers = options.workers;
    if (workers <= 0)
        workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxWorkers);
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(workers), members));
}

} // namespace

// The folder is made last, after every check that can refuse the bundle, so a refusal leaves
// nothing to remove.
std::unique_ptr<BundleUnpacking> BundleUnpacking::prepare(std::span<const std::uint8_t> bundle,
                                                          std::string_view bundleName,
                                                          const std::filesystem::path& tempParent,
                                                          const UnpackOptions& options,
                                                          std::string& message) {
    const BundleArchive located = locateBundleArchive(bundle);
    if (!located.ok) {
        message = located.message;
        return nullptr;
    }
    ArchiveOutline outline =
        outlineArchive(located.archive, lha::upperCaseAscii(bundleName), options.limits);
    if (!outline.problem.empty()) {
        message = outline.problem;
        return nullptr;
    }
    if (std::string problem = checkRoom(outline, located.archive.size(), tempParent, options);
        !problem.empty()) {
        message = problem;
        return nullptr;
    }
    UnpackFolderCreation created = UnpackFolder::create(tempParent);
    if (!created.folder) {
        message = created.message;
        return nullptr;
    }

    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<BundleUnpacking> unpacking(new BundleUnpacking);
    unpacking->mArchive = located.archive;
    unpacking->mSignal = options.stop;
    // Copied before the folder is moved on the next line; folderPath() therefore still answers
    // after takeFolder().
    unpacking->mFolderPath = created.folder->path();
    unpacking->mFolder = std::move(created.folder);
    unpacking->mWorkerCount = workerCount(options, outline.members.size());
    // Recipients rename files: without a member named like the bundle, the first is started
    // (the exporter writes the player first).
    unpacking->mProgram = outline.namedLikeBundle ? outline.program : 0;
    unpacking->mProgramNamedLikeBundle = outline.namedLikeBundle;
    // Keeps archive order, as an index here is also the member number given to the reader's
    // seek(). The list must not change after this: workers hold references into it while the mutex
    // is released.
    for (std::size_t i = 0; i < outline.members.size(); ++i) {
        OutlinedMember& m = outline.members[i];
        unpacking->mMembers.push_back({std::move(m.name), m.offset, m.size, i == unpacking->mProgram});
    }
    return unpacking;
}

// Uses its own reader and changes no member state, so it works before launch(). The size is
// compared with `limit` before decoding, which bounds the memory used.
std::optional<std::vector<std::uint8_t>> BundleUnpacking::peek(std::string_view name,
                                                               std::size_t limit) const {
    const auto member = std::find_if(mMembers.begin(), mMembers.end(),
                                     [name](const Member& m) { return m.name == name; });
    if (member == mMembers.end() || member->size > limit)
        return std::nullopt;
    lha::LhaArchiveReader reader(mArchive, readOptions());
    reader.seek(member->offset, static_cast<std::size_t>(member - mMembers.begin()));
    lha::LhaMember read;
    if (reader.next(read) != lha::LhaReadStatus::Member)
        return std::nullopt;
    // `read.data` is part of a local, so without the move it would be copied.
    return std::move(read.data);
}

// Call once, before any worker runs: it fills the queue without the lock, and a second call would
// queue every member again. With members A (10 bytes), P (5), B (30), C (10) and P in `first`, the
// queue is P, B, A, C.
void BundleUnpacking::launch(const std::vector<std::string>& first) {
    std::vector<bool> queued(mMembers.size(), false);
    for (const std::string& name : first)
        for (std::size_t i = 0; i < mMembers.size(); ++i)
            if (!queued[i] && mMembers[i].name == name) {
                // The mark keeps a name listed twice in `first` from being queued twice, which
                // would have two workers write one file.
                mQueue.push_back(i);
                queued[i] = true;
            }
    // The rest largest first: the largest takes longest, so it starts at once, and the small
    // ones fill in beside it.
    std::vector<std::size_t> rest;
    for (std::size_t i = 0; i < mMembers.size(); ++i)
        if (!queued[i])
            rest.push_back(i);
    // Stable, so members of equal size stay in archive order.
    std::stable_sort(rest.begin(), rest.end(), [this](std::size_t a, std::size_t b) {
        return mMembers[a].size > mMembers[b].size;
    });
    mQueue.insert(mQueue.end(), rest.begin(), rest.end());
    startWorkers(mWorkerCount);
}

std::unique_ptr<BundleUnpacking> BundleUnpacking::start(std::span<const std::uint8_t> bundle,
                                                        std::string_view bundleName,
                                                        const std::filesystem::path& tempParent,
                                                        const UnpackOptions& options,
                                                        std::string& message) {
    std::unique_ptr<BundleUnpacking> unpacking =
        prepare(bundle, bundleName, tempParent, options, message);
    if (unpacking)
        unpacking->launch({unpacking->programName()});
    return unpacking;
}

void BundleUnpacking::startWorkers(int workers) {
    for (int i = 0; i < workers; ++i) {
        try {
            // The thread keeps a plain pointer to this object, which must stay at its address
            // until the thread is joined.
            mWorkers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break; // the threads that did start do the work; with none, waitFor() does it
        }
    }
}

// Joining here, before any field is destroyed, matters because workers use the folder and the
// mutex; destroying a std::thread still joinable would also end the process. After finish() or
// stop() the list is empty.
BundleUnpacking::~BundleUnpacking() {
    mStop = true;
    for (std::thread& worker : mWorkers)
        worker.join();
    // The folder goes with what was written into it, unless it was taken.
}

// A signal does not set mStop by itself; waitFor(), or runNext() after a write() cut short, does
// that and records the reason.
bool BundleUnpacking::stopped() const {
    return mStop || (mSignal != nullptr && *mSignal != 0);
}

void BundleUnpacking::work() {
    std::unique_lock lock(mMutex);
    while (runNext(lock)) {
    }
}

// `lock` must be held on entry and is held again on return. waitFor() calls this too when there
// are no workers.
bool BundleUnpacking::runNext(std::unique_lock<std::mutex>& lock) {
    if (stopped() || mNext == mQueue.size())
        return false;
    // Advancing the position under the lock gives a queue entry to one thread alone.
    const std::size_t index = mQueue[mNext++];
    Member& member = mMembers[index];
    member.state = Member::State::Writing;
    // write() locks the same mutex to create its file, and decoding with it held would make the
    // workers take turns.
    lock.unlock();
    std::string problem = write(member, index);
    lock.lock();
    member.state = problem.empty() ? Member::State::Done : Member::State::Failed;
    if (!problem.empty()) {
        // A member that failed for itself names the fault (the first in archive order, when
        // several did); one that only stopped because unpacking stopped does not.
        const bool own = problem != Stopped;
        // If member 5 fails and then member 2, the text of 2 replaces it; a later failure of 7
        // does not. A recorded signal stays, while a plain "stopped" gives way to a real fault.
        const bool replaces = mFailure.empty() || mFailure == Stopped ||
                              (index < mFailedMember && mFailure != StoppedBySignal);
        if (own && replaces) {
            mFailure = std::move(problem);
            mFailedMember = index;
        }
        mStop = true;
    }
    mChanged.notify_all();
    return true;
}

// Returns an empty string on success, otherwise the reason, which runNext() files.
std::string BundleUnpacking::write(const Member& member, std::size_t index) {
    UniqueFd file;
    {
        // Creating files goes through the shared folder object, so it takes turns with the other
        // workers and with withFolder(). The lock ends with this block, before the slow decoding.
        const std::lock_guard lock(mMutex);
        if (std::string problem = mFolder->createFile(member.name, member.program, file);
            !problem.empty())
            return problem;
    }
    lha::LhaArchiveReader reader(mArchive, readOptions());
    reader.seek(member.offset, index);
    lha::LhaMemberHeader header;
    if (reader.nextHeader(header) != lha::LhaReadStatus::Member)
        return "the archive is damaged: " + reader.error();
    std::string writeProblem;
    // Returning false breaks off the read, after a stop or a failed write.
    const lha::LhaReadStatus read = reader.readData([&](std::span<const std::uint8_t> chunk) {
        if (stopped())
            return false;
        // Only the file's own descriptor is written: nothing the other workers touch.
        writeProblem = mFolder->append(member.name, file.get(), chunk);
        return writeProblem.empty();
    });
    // The causes are asked before the read status, since a read broken off by the callback could
    // otherwise be reported as a damaged archive. The signal comes before mStop so that it is
    // named as the reason.
    if (mSignal != nullptr && *mSignal != 0)
        return std::string(StoppedBySignal);
    if (mStop)
        return std::string(Stopped);
    if (!writeProblem.empty())
        return writeProblem;
    if (read != lha::LhaReadStatus::Member)
        return "the archive is damaged: " + reader.error();
    return mFolder->finish(member.name, file);
}

// Call with the mutex held, since workers change the states. An empty list counts as done.
bool BundleUnpacking::allDone(const std::vector<std::size_t>& members) const {
    for (std::size_t index : members)
        if (mMembers[index].state != Member::State::Done)
            return false;
    return true;
}

bool BundleUnpacking::waitFor(const std::vector<std::string>& names) {
    std::vector<std::size_t> wanted;
    for (std::size_t i = 0; i < mMembers.size(); ++i)
        if (std::find(names.begin(), names.end(), mMembers[i].name) != names.end())
            wanted.push_back(i);
    std::unique_lock lock(mMutex);
    for (;;) {
        // Looks at the failure before the wanted members: a fault in any member makes the wait
        // fail, even if the wanted ones are already written.
        if (!mFailure.empty())
            return false;
        // Recorded here as well, because the workers may have left their loop on the signal
        // without noting a failure.
        if (mSignal != nullptr && *mSignal != 0) {
            mFailure = StoppedBySignal;
            mStop = true;
            return false;
        }
        if (allDone(wanted))
            return true;
        if (mStop) {
            if (mFailure.empty())
                mFailure = Stopped;
            return false;
        }
        // Without workers the work is done here; with them, a signal is seen within a chunk.
        if (!mWorkers.empty()) {
            // The time limit is needed because a signal handler sets its variable without
            // notifying the condition; the loop looks again every 100 ms.
            mChanged.wait_for(lock, std::chrono::milliseconds(100));
        } else if (!runNext(lock) && !allDone(wanted) && mFailure.empty()) {
            // Without launch() the queue is empty and runNext() has nothing to do, so the loop
            // would otherwise turn forever.
            mFailure = "the members were never queued";
            return false;
        }
    }
}

bool BundleUnpacking::finish() {
    std::vector<std::string> all;
    for (const Member& member : mMembers)
        all.push_back(member.name);
    const bool ok = waitFor(all);
    // Makes the workers leave their loops, so the joins below end; after success they leave
    // because the queue is used up.
    if (!ok)
        mStop = true;
    for (std::thread& worker : mWorkers)
        worker.join();
    // Joining a thread twice throws, so the list is emptied for the destructor.
    mWorkers.clear();
    return ok;
}

void BundleUnpacking::stop() {
    {
        // The lock is released before the joins: a worker needs the mutex to finish its member,
        // and holding it here would leave both sides waiting.
        const std::lock_guard lock(mMutex);
        mStop = true;
        // A fault found earlier keeps its text.
        if (mFailure.empty())
            mFailure = Stopped;
        mChanged.notify_all();
    }
    for (std::thread& worker : mWorkers)
        worker.join();
    mWorkers.clear();
}

// Returns a copy made under the lock, as a worker may be replacing the text.
std::string BundleUnpacking::message() const {
    const std::lock_guard lock(mMutex);
    return mFailure;
}

bool BundleUnpacking::holds(std::string_view name) const {
    return std::any_of(mMembers.begin(), mMembers.end(),
                       [name](const Member& member) { return member.name == name; });
}

std::vector<std::string> BundleUnpacking::members() const {
    std::vector<std::string> names;
    for (const Member& member : mMembers)
        names.push_back(member.name);
    return names;
}

UnpackFolder BundleUnpacking::takeFolder() {
    UnpackFolder folder = std::move(*mFolder);
    // Leaves no folder for the destructor to remove. withFolder() must not be called afterwards,
    // since it would use an empty optional.
    mFolder.reset();
    return folder;
}

UnpackedBundle unpackBundle(std::span<const std::uint8_t> bundle, std::string_view bundleName,
                            const std::filesystem::path& tempParent,
                            const UnpackOptions& options) {
    UnpackedBundle result;
    std::unique_ptr<BundleUnpacking> unpacking =
        BundleUnpacking::start(bundle, bundleName, tempParent, options, result.message);
    if (!unpacking)
        return result;
    if (!unpacking->finish()) {
        // Copied out now, because the unpacking object is destroyed on return.
        result.message = unpacking->message();
        return result; // the folder goes with the unpacking
    }
    result.programName = unpacking->programName();
    result.programNamedLikeBundle = unpacking->programNamedLikeBundle();
    result.members = unpacking->members();
    // Filled on this path alone, so a caller can tell success by whether the folder is set.
    result.folder = unpacking->takeFolder();
    return result;
}

} // namespace slidora::stub
