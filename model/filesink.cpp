#include "model/filesink.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace slidora {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr int CreateAttempts = 16;

std::string systemError() { return std::strerror(errno); }

/// A name beside the target that no one else uses: the target's name, a random part and
/// ".tmp", so a left-over file (after a crash) is recognisable.
fs::path temporaryNameFor(const fs::path& target, std::mt19937& random) {
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix = ".~";
    std::uniform_int_distribution<int> pick(0, 35);
    for (int i = 0; i < 8; ++i) suffix += Digits[pick(random)];
    suffix += ".tmp";
    fs::path name = target;
    name += suffix;
    return name;
}

/// The permissions of an existing target, so replacing a document does not widen or narrow
/// who may read it.
void copyPermissions(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::file_status status = fs::status(from, ec);
    if (!ec && fs::is_regular_file(status)) fs::permissions(to, status.permissions(), ec);
}

bool writeAll(FileSink& sink, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto chunk = bytes.first(std::min(bytes.size(), ChunkSize));
        if (!sink.write(chunk)) return false;
        bytes = bytes.subspan(chunk.size());
    }
    return true;
}

FileWriteResult failure(const fs::path& target, const std::string& what, const std::string& why) {
    return {false, "Could not save " + target.string() + ": " + what + " (" + why + ")"};
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

} // namespace

std::FILE* openFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool FileSink::create(const fs::path& path) {
    // "x": fail rather than reuse a file that appeared under the same name.
    mFile.reset(openFile(path, "wbx"));
    if (!mFile) setError(systemError());
    return mFile != nullptr;
}

bool FileSink::write(std::span<const std::uint8_t> bytes) {
    if (!mFile) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), mFile.get()) == bytes.size()) return true;
    setError(systemError());
    return false;
}

bool FileSink::close() {
    if (!mFile) return false;
    const bool flushed = std::fflush(mFile.get()) == 0 && !std::ferror(mFile.get());
    const std::string flushError = flushed ? std::string() : systemError();
    const bool closed = std::fclose(mFile.release()) == 0;
    if (!flushed) setError(flushError);
    else if (!closed) setError(systemError());
    return flushed && closed;
}

FileWriteResult replaceFile(const fs::path& target, std::span<const std::uint8_t> bytes,
                            FileSink* sink) {
    FileSink defaultSink;
    FileSink& out = sink ? *sink : defaultSink;
    std::mt19937 random(std::random_device{}());

    fs::path temporary;
    bool created = false;
    for (int attempt = 0; attempt < CreateAttempts && !created; ++attempt) {
        temporary = temporaryNameFor(target, random);
        created = out.create(temporary);
        std::error_code ec;
        if (!created && !fs::exists(temporary, ec)) break; // not a name clash: give up
    }
    if (!created) return failure(target, "cannot create a file in its folder", out.error());

    if (!writeAll(out, bytes)) {
        const std::string why = out.error();
        out.close();
        removeQuietly(temporary);
        return failure(target, "writing failed", why);
    }
    if (!out.close()) {
        removeQuietly(temporary);
        return failure(target, "writing failed", out.error());
    }

    copyPermissions(target, temporary);
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        removeQuietly(temporary);
        return failure(target, "cannot replace the file", ec.message());
    }
    return {true, {}};
}

} // namespace slidora
