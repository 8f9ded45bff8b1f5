/*
 * Makes a uniquely named folder under the system's temporary path and deletes it without ever
 * throwing from the destructor.
 */
#include "tempdir.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace slidora::imaging::test {

TempDir::TempDir() {
    static int counter = 0;
    std::random_device seed;
    // The random number separates test processes, the counter the folders within one.
    mPath = std::filesystem::temp_directory_path() /
            ("slidora-codecs-" + std::to_string(seed()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(mPath);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Entries can't be deleted from a folder without write permission, so it is restored first.
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(mPath, ignored);
}

std::vector<std::string> TempDir::fileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace slidora::imaging::test
