#include "tempdir.h"

#include <random>
#include <system_error>

namespace slidora::imaging::test {

TempDir::TempDir() {
    static int counter = 0;
    std::random_device seed;
    mPath = std::filesystem::temp_directory_path() /
            ("slidora-codecs-" + std::to_string(seed()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(mPath);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

} // namespace slidora::imaging::test
