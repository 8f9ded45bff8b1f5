/*
 * Copies a stub program and appends an archive of the members, building everything in a temporary
 * file that is renamed over the target at the end. The stub and the members' names are checked
 * before anything is created, so those failures touch no disk. The archive writer's stream runs
 * through a buffer bound to the descriptor of the exclusively created file, and that buffer keeps
 * the errno of a failed write for the message. A guard object unlinks the temporary file on each
 * early return until the rename has succeeded.
 */
#include "platform/stub/bundlewriter.h"

#include "platform/lha/dostime.h"
#include "platform/lha/lhamemberheader.h"
#include "platform/stub/elfimageend.h"
#include "platform/stub/uniquefd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <streambuf>
#include <system_error>

namespace slidora::stub {

namespace {

using Bytes = std::vector<std::uint8_t>;

/// An output buffer writing straight to a descriptor, so that the archive writer's stream goes
/// to the file this code created exclusively (no second open by name).
class FdOutputBuffer : public std::streambuf {
public:
    explicit FdOutputBuffer(int fd) : mFd(fd) {
        // The whole array is handed to the stream, so overflow() is reached when all 65536 bytes
        // are taken, and after a flush there is room for the pending character.
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    }
    // The errno of the failed write, or 0 when no write failed. It is kept here because errno
    // itself may have changed by the time the caller builds its message.
    int error() const { return mError; }

protected:
    int_type overflow(int_type c) override {
        if (!flushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        // Must differ from eof even when `c` is eof, since eof would tell the stream that the
        // write failed.
        return traits_type::not_eof(c);
    }
    int sync() override { return flushBuffer() ? 0 : -1; }

private:
    bool flushBuffer() {
        const char* next = pbase();
        // write() may take fewer bytes than asked for, so the loop goes on from where it stopped;
        // a signal that interrupts it just repeats the call.
        while (next < pptr()) {
            const ssize_t written = ::write(mFd, next, static_cast<std::size_t>(pptr() - next));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                mError = errno;
                return false;
            }
            next += written;
        }
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
        return true;
    }

    std::array<char, 1 << 16> mBuffer{};
    int mFd;
    int mError = 0;
};

// On failure `error` is set and `bytes` is empty; callers test `error`, because an empty file is a
// valid result.
struct ReadFile {
    Bytes bytes;
    std::uint32_t dosTime = 0;
    std::string error;
};

ReadFile readWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize) {
    ReadFile file;
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(path, ec);
    // file_size() would reset `ec`, so it is skipped after a failed last_write_time() to keep the
    // first error for the message.
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (ec) {
        file.error = "cannot read " + path.string() + ": " + ec.message();
        return file;
    }
    // Checked before the resize below, so an oversized file costs no memory.
    if (size > maxSize) {
        file.error = path.string() + " is too large (" + std::to_string(size) + " bytes)";
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    file.bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(file.bytes.data()), static_cast<std::streamsize>(size));
    // Both directions of a size change since file_size() are caught: a file that shrank makes
    // read() fail, and one that grew still has a byte for peek().
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        file.error = "cannot read " + path.string() + " whole";
        file.bytes.clear();
        return file;
    }
    file.dosTime = lha::dosTimeFromFileTime(modified);
    return file;
}

// The one place where a member's name is derived, so the duplicate check, the archive and the
// skipped results agree. With an empty name, a source "pics/a.bmp" gives "A.BMP".
std::string storedName(const BundleMember& member) {
    return lha::upperCaseAscii(member.name.empty() ? member.source.filename().string()
                                                   : member.name);
}

/// A new file beside `target` under a hidden temporary name, created with the usual mode of a
/// new program (0777 less the umask).
struct TemporaryTarget {
    std::filesystem::path path;
    UniqueFd fd;
    std::string error;
};

TemporaryTarget createTemporaryTarget(const std::filesystem::path& target) {
    TemporaryTarget temporary;
    // Another name is tried only when the chosen one exists (EEXIST); any other error would come
    // back for each name, so it ends the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint32_t random = 0;
        // Without random bytes, the process id and the attempt number still give a different value
        // on each pass.
        if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            random = static_cast<std::uint32_t>(::getpid()) * 2654435761u + attempt;
        // The suffix takes 12 characters and the terminator, 13 of the 16 bytes. The value 0x1A2B
        // and the target "show" give ".show.001A2B.part".
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06X.part", random & 0xFFFFFFu);
        // The same folder as the target, because rename() cannot move a file to another file
        // system.
        temporary.path = target.parent_path() / ("." + target.filename().string() + suffix);
        temporary.fd = UniqueFd(::open(temporary.path.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0777));
        if (temporary.fd.valid()) {
            // Locked while it is written: a later build removes such files only when their
            // writer is gone (killed before it could remove its partial file).
            ::flock(temporary.fd.get(), LOCK_EX | LOCK_NB);
            return temporary;
        }
        if (errno != EEXIST)
            break;
    }
    temporary.error = "cannot create " + target.string() + ": " + std::strerror(errno);
    return temporary;
}

/// Removes the temporary file unless the bundle was put in place.
class TemporaryRemover {
public:
    // Takes a copy of the path and expects the file to exist already, so it is constructed after
    // the creation has succeeded.
    explicit TemporaryRemover(const std::filesystem::path& path) : mPath(path) {}
    ~TemporaryRemover() {
        if (!mDone)
            ::unlink(mPath.c_str());
    }
    // A copy would unlink the file a second time, perhaps after the original was told that it is
    // done.
    TemporaryRemover(const TemporaryRemover&) = delete;
    TemporaryRemover& operator=(const TemporaryRemover&) = delete;
    void done() { mDone = true; }

private:
    std::filesystem::path mPath;
    bool mDone = false;
};

BundleWriteResult failure(std::string message) {
    BundleWriteResult result;
    result.message = std::move(message);
    return result;
}

// Returns the problem, or an empty string when the image fills the whole file. An image ending at
// 50000 in a file of 50010 bytes is refused with "10 bytes after its program image".
std::string checkStub(const std::filesystem::path& stubPath, const Bytes& stub) {
    const ElfImageEnd image = findElfImageEnd(stub);
    if (!image.ok)
        return stubPath.string() + " is not a self-extracting stub: " + image.message;
    if (image.end != stub.size())
        return stubPath.string() + " is not a self-extracting stub: it has " +
               std::to_string(stub.size() - image.end) + " bytes after its program image";
    return {};
}

// Compares the names as stored, after upper-casing, so "a.bmp" and "A.BMP" clash.
std::string checkNames(std::span<const BundleMember> members) {
    std::set<std::string> names;
    for (const BundleMember& member : members) {
        const std::string name = storedName(member);
        if (!names.insert(name).second)
            return "two members would be named " + name;
    }
    return {};
}

// An `error` of 0 means that the stream failed without a recorded errno; EIO then stands in, so
// the message does not report success.
std::string writeError(const std::filesystem::path& target, int error) {
    return "cannot write " + target.string() + ": " + std::strerror(error != 0 ? error : EIO);
}

} // namespace

BundleWriteResult writeSelfExtractingBundle(const std::filesystem::path& stubPath,
                                            const std::filesystem::path& targetPath,
                                            std::span<const BundleMember> members,
                                            lha::LhaWriterOptions options) {
    ReadFile stub = readWholeFile(stubPath, MaxStubSize);
    if (!stub.error.empty())
        return failure(stub.error);
    // A stub with bytes after its image would make the bundle's archive start too early.
    if (std::string problem = checkStub(stubPath, stub.bytes); !problem.empty())
        return failure(problem);
    if (std::string problem = checkNames(members); !problem.empty())
        return failure(problem);

    TemporaryTarget temporary = createTemporaryTarget(targetPath);
    if (!temporary.fd.valid())
        return failure(temporary.error);
    // Declared after `temporary`, so it is destroyed first: the file is unlinked while its
    // descriptor, and with it the lock, is still held.
    TemporaryRemover remover(temporary.path);

    FdOutputBuffer buffer(temporary.fd.get());
    std::ostream out(&buffer);
    // Errors here need no check of their own: a failed stream stays failed and is noticed after
    // the first member or after the final flush.
    out.write(reinterpret_cast<const char*>(stub.bytes.data()),
              static_cast<std::streamsize>(stub.bytes.size()));
    BundleWriteResult result;
    lha::LhaArchiveWriter writer(out, options);
    for (const BundleMember& member : members) {
        // Members are read one at a time, so at most one source is held in memory besides the
        // stub.
        const ReadFile file = readWholeFile(member.source, lha::LhaArchiveWriter::MaxMemberSize);
        if (!file.error.empty()) {
            lha::LhaAppendResult skipped;
            skipped.storedName = storedName(member);
            skipped.message = file.error;
            result.members.push_back(std::move(skipped));
            continue;
        }
        result.members.push_back(writer.appendMember(storedName(member), file.bytes, file.dosTime));
        // Tells a failed target from a refused member: the latter is just recorded in its result,
        // while a broken stream ends the build.
        if (!out)
            return failure(writeError(targetPath, buffer.error()));
    }
    // The buffer does not flush itself when destroyed, so up to 64 KiB at the end of the archive
    // would be lost without this.
    out.flush();
    if (!out)
        return failure(writeError(targetPath, buffer.error()));

    struct stat info {};
    // The current mode is kept and the owner's run bit added, for a umask that took it away: 0600
    // becomes 0700. The data is synced before the rename, so that the target's name is not given
    // to contents still unwritten. The close comes last and its failure counts too.
    if (::fstat(temporary.fd.get(), &info) != 0 ||
        ::fchmod(temporary.fd.get(), (info.st_mode & 07777) | S_IXUSR) != 0 ||
        ::fsync(temporary.fd.get()) != 0 || !temporary.fd.close())
        return failure(writeError(targetPath, errno));
    if (::rename(temporary.path.c_str(), targetPath.c_str()) != 0)
        return failure("cannot replace " + targetPath.string() + ": " + std::strerror(errno));
    remover.done();
    result.ok = true;
    return result;
}

} // namespace slidora::stub
