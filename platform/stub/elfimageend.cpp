/*
 * Finds the end of an ELF image by taking the furthest byte that its headers claim. The
 * identification bytes choose a table of field offsets and a byte order, so one finder serves both
 * classes. Each claimed range passes through a single bounds check that also raises the running
 * end, and the first range outside the file ends the search with a message. The order matters: the
 * header size, then the tables and finally their entries are checked, because later reads rely on
 * the earlier checks.
 */
#include "platform/stub/elfimageend.h"

#include <algorithm>
#include <optional>

namespace slidora::stub {

namespace {

// The values accepted in the identification bytes: the class in byte 4 and the byte order in byte
// 5.
constexpr std::uint8_t ElfClass32 = 1;
constexpr std::uint8_t ElfClass64 = 2;
constexpr std::uint8_t ElfDataLittle = 1;
constexpr std::uint8_t ElfDataBig = 2;
constexpr std::uint32_t SectionNoBits = 8; ///< SHT_NOBITS: takes no space in the file (.bss)
constexpr std::uint16_t ProgramHeadersExtended = 0xFFFF; ///< PN_XNUM: count in section 0

/// Field offsets and sizes of one ELF class.
struct ElfLayout {
    unsigned wordSize; ///< size of addresses and offsets: 4 or 8
    std::size_t headerSize;
    std::size_t programHeaderOffset, sectionHeaderOffset;
    // The positions of these 16-bit fields within the ELF header, not their values.
    std::size_t headerSizeField, programEntrySize, programCount, sectionEntrySize, sectionCount;
    // From here on, offsets count from the start of a program or section entry, and the minimum is
    // the smallest entry size that holds the fields read.
    std::size_t programEntryMinimum, segmentOffset, segmentFileSize;
    std::size_t sectionEntryMinimum, sectionType, sectionOffset, sectionSize, sectionInfo;
};

// The values are positional and must follow the order of ElfLayout's members; a member added in
// the middle shifts all that come after it in both rows.
constexpr ElfLayout Layout32{4, 52, 28, 32, 40, 42, 44, 46, 48, 32, 4, 16, 40, 4, 16, 20, 28};
constexpr ElfLayout Layout64{8, 64, 32, 40, 52, 54, 56, 58, 60, 56, 8, 32, 64, 4, 24, 32, 44};

/// Reads integers of the file's byte order; every read is checked against the buffer.
class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, bool bigEndian)
        : mBytes(bytes), mBigEndian(bigEndian) {}

    std::optional<std::uint64_t> read(std::uint64_t offset, unsigned size) const {
        // Written as a subtraction because offset + size could wrap around for a huge offset and
        // pass the test.
        if (offset > mBytes.size() || mBytes.size() - offset < size)
            return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) {
            // The most significant byte is taken first in either order. For the little-endian
            // bytes 34 12, index 1 gives 0x12 and index 0 then makes it 0x1234.
            const unsigned index = mBigEndian ? i : size - 1 - i;
            value = (value << 8) | mBytes[offset + index];
        }
        return value;
    }

private:
    std::span<const std::uint8_t> mBytes;
    bool mBigEndian;
};

/// A table of `count` entries of `entrySize` bytes at `offset`.
struct Table {
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    std::uint64_t entrySize = 0;
};

// Serves one search: find() gathers `mEnd` as it goes and leaves a failure in `mResult`. It
// borrows the file's bytes, which must outlive it.
class ImageEndFinder {
public:
    ImageEndFinder(std::span<const std::uint8_t> file, const ElfLayout& layout, bool bigEndian)
        : mFileSize(file.size()), mLayout(layout), mFields(file, bigEndian) {}

    ElfImageEnd find() {
        // Must come first: field() turns a read outside the file into 0, which would otherwise
        // pass for a real header value.
        if (mFileSize < mLayout.headerSize)
            return fail("the file ends inside the ELF header");
        Table programs =
            table(mLayout.programHeaderOffset, mLayout.programEntrySize, mLayout.programCount);
        Table sections =
            table(mLayout.sectionHeaderOffset, mLayout.sectionEntrySize, mLayout.sectionCount);
        // The header may state a size larger than the class's standard one; the larger of the two
        // counts, so a stated size that is too small cannot move the end back.
        if (!include(0,
                     std::max<std::uint64_t>(mLayout.headerSize, field(mLayout.headerSizeField, 2)),
                     "the ELF header"))
            return mResult;

        // Counts too large for the header live in the first section header.
        const bool extendedPrograms = programs.count == ProgramHeadersExtended;
        if (extendedPrograms && sections.offset == 0)
            return fail("the program header count is missing from the section header table");
        // A section count of 0 with a table offset present means that the real count is in section
        // 0, so a file without a section table is not sent this way.
        if ((sections.count == 0 && sections.offset != 0) || extendedPrograms) {
            // A table of one entry is checked first, since the true count is not known until that
            // entry has been read.
            if (!checkTable(Table{sections.offset, 1, sections.entrySize},
                            mLayout.sectionEntryMinimum, "section header table"))
                return mResult;
            if (sections.count == 0)
                sections.count = entryField(sections, 0, mLayout.sectionSize, mLayout.wordSize);
            if (extendedPrograms)
                programs.count = entryField(sections, 0, mLayout.sectionInfo, 4);
        }
        if (!checkTable(programs, mLayout.programEntryMinimum, "program header table") ||
            !checkTable(sections, mLayout.sectionEntryMinimum, "section header table"))
            return mResult;

        for (std::uint64_t i = 0; i < programs.count; ++i) {
            if (!include(entryField(programs, i, mLayout.segmentOffset, mLayout.wordSize),
                         entryField(programs, i, mLayout.segmentFileSize, mLayout.wordSize),
                         "segment " + std::to_string(i)))
                return mResult;
        }
        for (std::uint64_t i = 0; i < sections.count; ++i) {
            // Such a section's size describes memory; adding it to the file offset could put the
            // end past the real image, or even past the file.
            if (entryField(sections, i, mLayout.sectionType, 4) == SectionNoBits)
                continue;
            if (!include(entryField(sections, i, mLayout.sectionOffset, mLayout.wordSize),
                         entryField(sections, i, mLayout.sectionSize, mLayout.wordSize),
                         "section " + std::to_string(i)))
                return mResult;
        }
        return ElfImageEnd{true, mEnd, {}};
    }

private:
    // Sets the end back to 0, so a failed search does not hand out a partly gathered value. The
    // checks below call it and return false, after which find() returns `mResult`.
    ElfImageEnd fail(std::string message) {
        mResult = ElfImageEnd{false, 0, std::move(message)};
        return mResult;
    }

    // The header's fields lie inside the checked header size, so these reads cannot fail.
    std::uint64_t field(std::size_t offset, unsigned size) const {
        return mFields.read(offset, size).value_or(0);
    }
    Table table(std::size_t offsetField, std::size_t entrySizeField, std::size_t countField) const {
        return Table{field(offsetField, mLayout.wordSize), field(countField, 2),
                     field(entrySizeField, 2)};
    }
    // Entries are read only after checkTable() placed the whole table inside the file.
    std::uint64_t entryField(const Table& t, std::uint64_t index, std::size_t offset,
                             unsigned size) const {
        return mFields.read(t.offset + index * t.entrySize + offset, size).value_or(0);
    }

    bool checkTable(const Table& t, std::size_t entryMinimum, const std::string& what) {
        // Without entries, the table's offset and entry size mean nothing and are not checked.
        if (t.count == 0)
            return true;
        // Besides making room for the fields, this rules out an entry size of 0, by which the next
        // check divides.
        if (t.entrySize < entryMinimum) {
            fail("the " + what + " has entries of " + std::to_string(t.entrySize) +
                 " bytes, too small");
            return false;
        }
        // The entry size is at most 0xFFFF, so the count check keeps the product in range.
        if (t.count > mFileSize / t.entrySize) {
            fail("the " + what + " runs past the end of the file");
            return false;
        }
        return include(t.offset, t.count * t.entrySize, "the " + what);
    }

    // Checks one range and raises the end to cover it. In a file of 1000 bytes, offset 900 with
    // size 200 fails because only 100 bytes are left; size 50 passes and gives an end of at least
    // 950. Once the check has passed, the sum cannot overflow.
    bool include(std::uint64_t offset, std::uint64_t size, const std::string& what) {
        if (offset > mFileSize || size > mFileSize - offset) {
            fail(what + " runs past the end of the file");
            return false;
        }
        mEnd = std::max(mEnd, offset + size);
        return true;
    }

    std::uint64_t mFileSize;
    // A reference is enough because the finder is given one of the two constant layouts, which
    // live as long as the program.
    const ElfLayout& mLayout;
    FieldReader mFields;
    std::uint64_t mEnd = 0;
    ElfImageEnd mResult;
};

} // namespace

ElfImageEnd findElfImageEnd(std::span<const std::uint8_t> file) {
    constexpr std::uint8_t Magic[] = {0x7F, 'E', 'L', 'F'};
    // The length is tested first, so that the comparison and the reads of bytes 4 and 5 stay
    // inside the buffer.
    if (file.size() < 16 || !std::equal(std::begin(Magic), std::end(Magic), file.begin()))
        return ElfImageEnd{false, 0, "not an ELF program"};
    const std::uint8_t elfClass = file[4];
    const std::uint8_t data = file[5];
    if (elfClass != ElfClass32 && elfClass != ElfClass64)
        return ElfImageEnd{false, 0, "unknown ELF class " + std::to_string(elfClass)};
    if (data != ElfDataLittle && data != ElfDataBig)
        return ElfImageEnd{false, 0, "unknown ELF byte order " + std::to_string(data)};
    return ImageEndFinder(file, elfClass == ElfClass64 ? Layout64 : Layout32, data == ElfDataBig)
        .find();
}

} // namespace slidora::stub
