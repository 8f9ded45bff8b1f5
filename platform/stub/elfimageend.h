#pragma once
// Where the image of an ELF program ends inside its file. The self-extracting bundle is the
// stub program with an LHA archive appended, and no length is stored anywhere: the stub finds
// the archive where its own image ends, which its ELF headers tell.
//
// The end is the largest of: the ELF header, the program header table, the section header
// table, and the file bytes of every segment and of every section that occupies file space.
// Linkers and strip place the section header table last, so for a plain program the end is
// the file's size. Both classes (32 and 64 bit) and both byte orders are read; every offset is
// checked against the buffer, so damaged or hostile headers give an error, never a read
// outside it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace slidora::stub {

struct ElfImageEnd {
    bool ok = false;
    std::uint64_t end = 0; ///< offset of the first byte after the image, when ok
    std::string message;   ///< why the bytes are not a whole ELF image, when !ok
};

ElfImageEnd findElfImageEnd(std::span<const std::uint8_t> file);

} // namespace slidora::stub
