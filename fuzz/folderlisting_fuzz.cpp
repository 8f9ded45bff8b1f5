// Feeds arbitrary names to the image list's folder reader: the input's first byte is the
// list's limit, then each line is one entry made in a fresh folder (its first byte chooses a
// plain file, a folder, a broken link, a link to a device or a link to a file; the rest is
// its name, any bytes but '/' and NUL). Checks: the list holds the plain files and links to
// files whose names match a picture pattern and are not hidden, and no folders or broken
// links (names that are not UTF-8 may be left out), up to the limit, in the list's order;
// every listed name that is valid UTF-8 names a file that is there; the keyboard and
// find-dialog lookups find each listed name at or before its row.
#include "editor/listing/imagefilelist.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace slidora;
namespace fs = std::filesystem;

/// Aborts with the failed condition's line, so a finding says which promise broke.
void checkAt(bool condition, int line) {
    if (condition) return;
    std::fprintf(stderr, "folderlisting_fuzz.cpp:%d: check failed\n", line);
    std::abort();
}
#define check(condition) checkAt((condition), __LINE__)

constexpr std::size_t MaxEntries = 24;
constexpr std::size_t MaxNameBytes = 255;

enum class Kind { File, Folder, BrokenLink, DeviceLink, FileLink, Count };

/// A fresh folder per input, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/slidora-listing-fuzz-XXXXXX";
        check(::mkdtemp(pattern) != nullptr);
        mPath = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

enum class Listed { No, Yes };

/// Makes the entry; says whether the folder must list it (its name aside).
Listed make(const fs::path& folder, Kind kind, const std::string& name) {
    const fs::path path = folder / name;
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) return Listed::No;
    switch (kind) {
    case Kind::File:
        std::ofstream(path) << 'x';
        return fs::is_regular_file(path, ec) ? Listed::Yes : Listed::No;
    case Kind::Folder: fs::create_directory(path, ec); return Listed::No;
    case Kind::BrokenLink: fs::create_symlink(folder / "missing", path, ec); return Listed::No;
    case Kind::DeviceLink: fs::create_symlink("/dev/null", path, ec); return Listed::No;
    case Kind::FileLink:
        std::ofstream(folder / ".target") << 'x';
        fs::create_symlink(folder / ".target", path, ec);
        return ec ? Listed::No : Listed::Yes;
    case Kind::Count: break;
    }
    return Listed::No;
}

std::string entryName(std::string bytes) {
    std::replace(bytes.begin(), bytes.end(), '/', '_');
    std::replace(bytes.begin(), bytes.end(), '\0', '_');
    bytes.resize(std::min(bytes.size(), MaxNameBytes));
    return bytes;
}

void checkLookups(const QStringList& names, const QString& folder) {
    QStringList paths;
    for (const QString& name : names) paths << joinFolderAndName(folder, name);
    const QStringList search = searchListNames(paths);
    check(search.size() == names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        check(fileNameOf(paths[i]) == names[i] || names[i].contains(u'\\'));
        if (names[i].contains(u'\\')) continue; // a separator to the lookups, as elsewhere
        const int named = rowNamed(paths, search[i]);
        check(named >= 0 && named <= i && search[named] == search[i]);
        const int starting = rowStartingWith(paths, names[i][0]);
        check(starting >= 0 && starting <= i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int limit = data[0] % (MaxEntries + 2);
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    const ScratchFolder scratch;
    std::vector<std::string> expected; // raw names the list must hold
    std::size_t optional = 0;          // entries it may hold as well
    std::size_t start = 0;
    for (std::size_t made = 0; start < rest.size() && made < MaxEntries; ++made) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        const std::string line = rest.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2) continue;
        const auto kind = Kind(static_cast<unsigned char>(line[0]) % int(Kind::Count));
        const std::string name = entryName(line.substr(1));
        if (name == "." || name == "..") continue;
        const Listed listed = make(scratch.path(), kind, name);
        if (listed == Listed::No || name[0] == '.' ||
            !matchesImagePattern(QFile::decodeName(name.c_str())))
            continue;
        // A name that is not UTF-8 has no QString that names the file again; the reader
        // cannot tell what it is and leaves it out.
        const bool nameable = QFile::encodeName(QFile::decodeName(name.c_str())) == name.c_str();
        if (listed == Listed::Yes && nameable) expected.push_back(name);
        else ++optional;
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    const QString folder = QFile::decodeName(scratch.path().c_str());
    const QStringList names = listImageFiles(folder, limit);
    const auto atMost = [limit](std::size_t n) { return std::min<qsizetype>(limit, qsizetype(n)); };
    check(names.size() >= atMost(expected.size()) &&
          names.size() <= atMost(expected.size() + optional));
    for (qsizetype i = 0; i < names.size(); ++i) {
        check(matchesImagePattern(names[i]) && !names[i].startsWith(u'.'));
        if (i > 0) {
            const int folded = QString::compare(names[i - 1], names[i], Qt::CaseInsensitive);
            check(folded < 0 || (folded == 0 && names[i - 1] <= names[i]));
        }
        const QByteArray raw = QFile::encodeName(names[i]);
        if (QFile::decodeName(raw) == names[i])
            check(QFileInfo(joinFolderAndName(folder, names[i])).isFile());
    }
    if (limit >= qsizetype(expected.size() + optional)) {
        // Every name that is valid UTF-8 comes back as it is.
        for (const std::string& name : expected) {
            const QString decoded = QFile::decodeName(name.c_str());
            if (QFile::encodeName(decoded).toStdString() == name) check(names.contains(decoded));
        }
    }
    checkLookups(names, folder);
    return 0;
}
