#pragma once
// A fresh folder for a test's files, removed with everything in it at the end of the test
// (also when the test took its write permission away).

#include <filesystem>
#include <string>
#include <vector>

namespace slidora::imaging::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path path(const std::string& name) const { return mPath / name; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }
    /// Names of the files in the folder, sorted.
    std::vector<std::string> fileNames() const;

private:
    std::filesystem::path mPath;
};

} // namespace slidora::imaging::test
