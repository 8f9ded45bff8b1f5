/*
 * Decodes a sound file or a sound held in memory into interleaved float samples through
 * libsndfile. openFile() and openMemory() start from a closed state, obtain a libsndfile handle
 * and pass it to adopt(), which checks the format and sets the fields that read() and framesToMs()
 * depend on. read() counts frames up to the stated length or the first short read, and rewind()
 * starts that count again. A process-wide list of refused files lets openFile() turn away an
 * unchanged bad file before libsndfile sees it.
 */
#include "platform/media/sounddecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace slidora {

namespace {

std::string systemMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string notSoundMessage() {
    // sf_strerror(nullptr) is libsndfile's last open error; good enough for a message.
    return "Not a sound file that can be read (" + std::string(sf_strerror(nullptr)) + ")";
}

// NaN needs its own test because std::clamp would let it through: its comparisons with NaN are
// false. Infinities are clamped to -1 or 1. count is in samples, not frames.
void makeSafe(float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float s = samples[i];
        samples[i] = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    }
}

/// Files that were refused, with what identified them then, so that the same unchanged file is
/// refused again without being read. libvorbis keeps about 6 KB each time a damaged Ogg Vorbis
/// stream fails to open (its setup is not freed on that path), and a looping show, or the play
/// button pressed again, would otherwise open such a file over and over. Shared by every
/// decoder of the process, so guarded by a lock.
class RefusedFiles {
public:
    static RefusedFiles& instance() {
        static RefusedFiles files;
        return files;
    }

    /// The message the file was refused with, when it has not changed since.
    std::optional<std::string> refusal(const std::filesystem::path& path, const struct stat& now) {
        std::lock_guard lock(mLock);
        const auto found = mFiles.find(path);
        // An entry whose identity no longer matches counts as no refusal, so a file that was
        // repaired or replaced gets a new try.
        if (found == mFiles.end() || !(found->second.identity == Identity::of(now)))
            return std::nullopt;
        return found->second.message;
    }

    void remember(const std::filesystem::path& path, const struct stat& now, std::string message) {
        std::lock_guard lock(mLock);
        // Dropping the whole list costs no more than reading some refused files once again.
        if (mFiles.size() >= MaxFiles) mFiles.clear(); // a bound, not a cache policy
        mFiles[path] = {Identity::of(now), std::move(message)};
    }

    void forget(const std::filesystem::path& path) {
        std::lock_guard lock(mLock);
        mFiles.erase(path);
    }

private:
    static constexpr std::size_t MaxFiles = 256;

    /// A rewrite changes the size or the modification time, a replacement the inode.
    struct Identity {
        // Inode numbers are unique only within one file system, so the device is compared as well.
        dev_t device;
        ino_t inode;
        off_t size;
        std::int64_t modifiedNs;

        static Identity of(const struct stat& s) {
            return {s.st_dev, s.st_ino, s.st_size,
                    std::int64_t(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec};
        }
        bool operator==(const Identity&) const = default;
    };
    struct Refusal {
        Identity identity;
        std::string message;
    };

    std::mutex mLock;
    std::map<std::filesystem::path, Refusal> mFiles;
};

} // namespace

// Bytes read by libsndfile through its virtual I/O callbacks.
struct SoundDecoder::MemorySource {
    std::vector<std::byte> bytes;
    sf_count_t position = 0;

    sf_count_t size() const { return static_cast<sf_count_t>(bytes.size()); }

    static MemorySource& of(void* user) { return *static_cast<MemorySource*>(user); }

    static sf_count_t length(void* user) { return of(user).size(); }

    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        MemorySource& source = of(user);
        const sf_count_t base = whence == SEEK_CUR   ? source.position
                                : whence == SEEK_END ? source.size()
                                                     : 0;
        sf_count_t target = 0;
        // A target before the start, or one that overflows, leaves the position unchanged. A
        // target past the end is accepted, and read() then returns 0. In a 100-byte source,
        // SEEK_END with offset -20 goes to 80.
        if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
        source.position = target;
        return target;
    }

    static sf_count_t read(void* out, sf_count_t count, void* user) {
        MemorySource& source = of(user);
        if (count <= 0 || source.position >= source.size()) return 0;
        // Cuts the request to what is left: at position 90 of 100 bytes, a request for 64 copies
        // 10.
        const sf_count_t n = std::min(count, source.size() - source.position);
        std::memcpy(out, source.bytes.data() + source.position, static_cast<std::size_t>(n));
        source.position += n;
        return n;
    }

    // Fills the write slot of the callback table; the source is opened for reading only, and 0
    // says that nothing was written.
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }

    static sf_count_t tell(void* user) { return of(user).position; }
};

void SoundDecoder::SndfileCloser::operator()(sf_private_tag* file) const {
    sf_close(file);
}

SoundDecoder::SoundDecoder() = default;

SoundDecoder::~SoundDecoder() {
    close();
}

MediaResult SoundDecoder::openFile(const std::filesystem::path& path) {
    close();
    // Non-blocking, so that a named pipe cannot hold us up before it is seen for what it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return MediaResult::failure("Cannot open the sound file: " + systemMessage(errno));
    // Stored at once, so that close() releases the descriptor on every failing path below.
    mDescriptor = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        return MediaResult::failure("Not a sound file: not a regular file");
    }
    RefusedFiles& refused = RefusedFiles::instance();
    if (std::optional<std::string> message = refused.refusal(path, status)) {
        close();
        return MediaResult::failure(std::move(*message));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    SF_INFO info{};
    // SF_FALSE leaves the descriptor ours: sf_close() does not close it, close() does.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    // The message is built before close() runs, since libsndfile's last open error is global state
    // that a later call may replace.
    MediaResult result = file == nullptr ? MediaResult::failure(notSoundMessage())
                                         : adopt(file, info.channels, info.samplerate, info.frames);
    if (result.ok) {
        refused.forget(path);
    } else {
        // adopt() has already closed after a refusal of its own; a second close() does nothing
        // more. The status remembered next was taken before decoding, so a file rewritten in the
        // meantime does not match it.
        close();
        refused.remember(path, status, result.message);
    }
    return result;
}

MediaResult SoundDecoder::openMemory(std::span<const std::byte> bytes) {
    close();
    mMemory = std::make_unique<MemorySource>();
    // Copies the bytes, so the caller's buffer may go as soon as this returns.
    mMemory->bytes.assign(bytes.begin(), bytes.end());
    SF_VIRTUAL_IO io{&MemorySource::length, &MemorySource::seek, &MemorySource::read,
                     &MemorySource::write, &MemorySource::tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, mMemory.get());
    if (file == nullptr) {
        close();
        return MediaResult::failure(notSoundMessage());
    }
    return adopt(file, info.channels, info.samplerate, info.frames);
}

MediaResult SoundDecoder::adopt(sf_private_tag* file, int channels, int sampleRate,
                                std::int64_t frames) {
    // Takes ownership before the checks, so a refusal frees the handle through close(). The format
    // fields are set only once every check has passed.
    mFile.reset(file);
    std::string problem;
    if (channels < 1 || channels > MaxChannels)
        problem = "The sound has " + std::to_string(channels) + " channels; at most " +
                  std::to_string(MaxChannels) + " can be played";
    else if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate)
        problem = "The sample rate of " + std::to_string(sampleRate) + " Hz cannot be played";
    else if (frames <= 0)
        problem = "The sound file holds no sound";
    else if (frames == SF_COUNT_MAX)
        problem = "The length of the sound is unknown";
    if (!problem.empty()) {
        close();
        return MediaResult::failure(problem);
    }
    mChannels = channels;
    mSampleRate = sampleRate;
    mFrameCount = frames;
    return MediaResult::success();
}

void SoundDecoder::close() {
    // The handle goes first, because libsndfile reads through the memory source or the descriptor
    // released after it. Calling this with nothing open is harmless.
    mFile.reset();
    mMemory.reset();
    if (mDescriptor >= 0) ::close(mDescriptor);
    mDescriptor = -1;
    mChannels = 0;
    mSampleRate = 0;
    mFrameCount = 0;
    mFramesRead = 0;
    mExhausted = false;
}

std::size_t SoundDecoder::read(float* out, std::size_t frames) {
    if (!mFile || atEnd() || frames == 0) return 0;
    // Never asks for more than the stated length: with 900 of 1000 frames read, a request for 512
    // becomes 100.
    const auto wanted = static_cast<sf_count_t>(
        std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(mFrameCount - mFramesRead)));
    // A negative count is treated as no frames, which the next line takes for the end of the data.
    const sf_count_t got = std::max<sf_count_t>(sf_readf_float(mFile.get(), out, wanted), 0);
    // The data ended before the stated length. mFramesRead then stays below mFrameCount, so the
    // end has to be recorded separately.
    if (got < wanted) mExhausted = true;
    mFramesRead += got;
    makeSafe(out, static_cast<std::size_t>(got) * static_cast<std::size_t>(mChannels));
    return static_cast<std::size_t>(got);
}

bool SoundDecoder::rewind() {
    // The counters are reset only after the seek has worked. On false they are unchanged, and
    // MediaPlayer tries to reopen the file.
    if (!mFile || sf_seek(mFile.get(), 0, SEEK_SET) != 0) return false;
    mFramesRead = 0;
    mExhausted = false;
    return true;
}

std::int64_t SoundDecoder::framesToMs(std::int64_t frames) const {
    if (mSampleRate <= 0 || frames <= 0) return 0;
    // Whole seconds are converted apart from the remainder, so that a huge frame count is not
    // multiplied by 1000 first. At 44100 Hz, 100000 frames give 2 * 1000 plus 11800 * 1000 / 44100
    // = 267, so 2267 ms, rounded down.
    return frames / mSampleRate * 1000 + frames % mSampleRate * 1000 / mSampleRate;
}

} // namespace slidora
