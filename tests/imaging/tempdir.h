#pragma once
// A fresh folder for a test's files, removed with everything in it at the end of the test.

#include <filesystem>
#include <string>

namespace slidora::imaging::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

} // namespace slidora::imaging::test
