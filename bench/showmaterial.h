#pragma once
// Shared by the benchmarks of stand-alone shows (exportbench, startupbench): a show document
// over real pictures with narration, the data folder of an export made from the programs as
// built (stub, player, imaging library), and the archive cut from a bundle.
#include "model/showdocument.h"
#include "model/sliderecord.h"
#include "platform/stub/bundleunpacker.h"
#include "platform/stub/mappedfile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace slidora::bench {

/// The files of `folder` with one of `extensions`, by name.
inline std::vector<std::filesystem::path>
filesWithExtensions(const std::filesystem::path& folder, const std::vector<std::string>& extensions) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && std::find(extensions.begin(), extensions.end(),
                                                 entry.path().extension()) != extensions.end())
            files.push_back(std::filesystem::absolute(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

/// A show of `slides` slides going through `pictures` in turn; every fifth slide has the next
/// of `sounds`.
inline bool writeShow(const std::filesystem::path& show,
                      const std::vector<std::filesystem::path>& pictures,
                      const std::vector<std::filesystem::path>& sounds, int slides) {
    std::vector<TSlideRecord> records;
    for (int i = 0; i < slides; ++i) {
        records.push_back(
            newSlideRecord(pictures[static_cast<std::size_t>(i) % pictures.size()].string(), {}));
        if (i % 5 == 0 && !sounds.empty())
            records.back().AudioFile.assign(
                sounds[static_cast<std::size_t>(i / 5) % sounds.size()].string());
    }
    const FileWriteResult written = writeShowDocument(show, records);
    if (!written.ok)
        std::fprintf(stderr, "%s\n", written.message.c_str());
    return written.ok;
}

/// The data folder of an export: the stub, the player and the imaging library as slidora1.dat,
/// slidora2.dat and slidora3.dat, copied from `stub`, `player` and `library`.
inline bool makeDataFolder(const std::filesystem::path& folder, const std::filesystem::path& stub,
                           const std::filesystem::path& player,
                           const std::filesystem::path& library) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::error_code ec;
    const auto copy = [&](const fs::path& from, const char* to) {
        if (!ec)
            fs::copy_file(from, folder / to, fs::copy_options::overwrite_existing, ec);
    };
    copy(stub, "slidora1.dat");
    copy(player, "slidora2.dat");
    copy(library, "slidora3.dat");
    if (ec)
        std::fprintf(stderr, "cannot make the data folder %s: %s\n", folder.c_str(),
                     ec.message().c_str());
    return !ec;
}

/// The archive part of a bundle, written to `archive`; false when the bundle has none.
inline bool cutArchive(const std::filesystem::path& bundle, const std::filesystem::path& archive) {
    const stub::MappedFileOpen mapped = stub::MappedFile::open(bundle.string());
    if (!mapped.file)
        return false;
    const stub::BundleArchive located = stub::locateBundleArchive(mapped.file->bytes());
    if (!located.ok)
        return false;
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(located.archive.data()),
              static_cast<std::streamsize>(located.archive.size()));
    return static_cast<bool>(out);
}

} // namespace slidora::bench
