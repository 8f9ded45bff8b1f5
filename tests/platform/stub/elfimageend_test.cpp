// The end of a program's image inside its file, read from its ELF headers: the built stub ends
// exactly at its file's end (so an appended archive starts there), headers of both classes
// and byte orders give the largest of their tables and contents, and damaged headers are
// refused without reading outside the buffer.

#include "stubtestsupport.h"

#include "platform/stub/bundleunpacker.h"
#include "platform/stub/elfimageend.h"

#include <gtest/gtest.h>

#include <functional>

namespace slidora::stub::test {
namespace {

TEST(ElfImageEnd, BuiltStubEndsAtItsFileEndAndAnAppendedArchiveStartsThere) {
    // The stub's size is taken before the archive goes in, because the same buffer grows below and
    // its later size would no longer be the expected end.
    Bytes bundle = stubBytes();
    const std::size_t stubSize = bundle.size();
    const ElfImageEnd end = findElfImageEnd(bundle);
    ASSERT_TRUE(end.ok) << end.message;
    EXPECT_EQ(end.end, stubSize);

    const Bytes archive = lha::test::bytesOf("appended");
    bundle.insert(bundle.end(), archive.begin(), archive.end());
    const BundleArchive located = locateBundleArchive(bundle);
    ASSERT_TRUE(located.ok) << located.message;
    EXPECT_EQ(Bytes(located.archive.begin(), located.archive.end()), archive);
}

/// A synthetic ELF file: the header, a program header table, a section header table and the
/// file ranges they name (the bytes in between are zero).
struct ElfSketch {
    bool is64 = true;
    bool bigEndian = false;
    // Also the length of the buffer: tables and ranges that lie beyond it are simply not written,
    // which is how the cut-off files are made.
    std::uint64_t fileSize = 4096;
    std::uint64_t programTable = 64;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> segments; ///< offset, file size
    std::uint64_t sectionTable = 0;
    // Only the section header fields that matter for the image's end; the others stay zero. The
    // order follows the brace initialisers below, where info may be left out.
    struct Section {
        std::uint32_t type;
        std::uint64_t offset, size;
        std::uint32_t info = 0;
    };
    std::vector<Section> sections;
    // The unset mark is -1 and not 0, since a count of 0 is itself a value to write: it says that
    // the real section count is in the first section header.
    int programCountField = -1; ///< written instead of the real count when >= 0
    int sectionCountField = -1;
    // Also the distance between the entries written, so a value of 8 makes them overlap; good only
    // for sketches that must be refused.
    int programEntrySize = -1; ///< written instead of the class's size when >= 0
};

class ElfBytes {
public:
    ElfBytes(std::size_t size, bool bigEndian) : mBytes(size), mBigEndian(bigEndian) {}
    void put(std::uint64_t offset, std::uint64_t value, unsigned size) {
        // Bytes past the end are dropped instead of written, so a sketch may be shorter than its
        // own headers.
        for (unsigned i = 0; i < size && offset + i < mBytes.size(); ++i) {
            // The value 0x0102 in two bytes becomes 01 02 in big-endian order (shift 8, then 0)
            // and 02 01 in little-endian order (shift 0, then 8).
            const unsigned shift = 8 * (mBigEndian ? size - 1 - i : i);
            mBytes[offset + i] = static_cast<std::uint8_t>(value >> shift);
        }
    }
    // Moves the buffer out, so it must be the last call on the object.
    Bytes take() { return std::move(mBytes); }

private:
    Bytes mBytes;
    bool mBigEndian;
};

// Writes the identification bytes, then the header fields, then both tables. Each offset is chosen
// by class, because addresses and offsets are 8 bytes wide in 64-bit files and 4 in 32-bit ones,
// which shifts all that follows. Fields not written, such as the file type and machine, stay zero.
Bytes buildElf(const ElfSketch& s) {
    ElfBytes elf(s.fileSize, s.bigEndian);
    const unsigned word = s.is64 ? 8 : 4;
    for (std::size_t i = 0; i < 4; ++i)
        elf.put(i,
                std::uint8_t("\x7F"
                             "ELF"[i]),
                1);
    // Class and byte order tell a reader how to decode the rest, so they are single bytes that
    // read the same in either order.
    elf.put(4, s.is64 ? 2 : 1, 1);
    elf.put(5, s.bigEndian ? 2 : 1, 1);
    elf.put(6, 1, 1);
    const unsigned programEntry = s.programEntrySize >= 0 ? s.programEntrySize : s.is64 ? 56 : 32;
    const unsigned sectionEntry = s.is64 ? 64 : 40;
    const std::uint64_t header = s.is64 ? 64 : 52;
    elf.put(s.is64 ? 32 : 28, s.programTable, word);
    elf.put(s.is64 ? 40 : 32, s.sectionTable, word);
    elf.put(s.is64 ? 52 : 40, header, 2);
    elf.put(s.is64 ? 54 : 42, programEntry, 2);
    // The count field can disagree with the entries written below, which always follow the
    // sketch's own list.
    elf.put(s.is64 ? 56 : 44, s.programCountField >= 0 ? s.programCountField : s.segments.size(),
            2);
    elf.put(s.is64 ? 58 : 46, sectionEntry, 2);
    elf.put(s.is64 ? 60 : 48, s.sectionCountField >= 0 ? s.sectionCountField : s.sections.size(),
            2);
    for (std::size_t i = 0; i < s.segments.size(); ++i) {
        const std::uint64_t at = s.programTable + i * programEntry;
        elf.put(at, 1, 4); // PT_LOAD
        elf.put(at + (s.is64 ? 8 : 4), s.segments[i].first, word);
        elf.put(at + (s.is64 ? 32 : 16), s.segments[i].second, word);
    }
    for (std::size_t i = 0; i < s.sections.size(); ++i) {
        const std::uint64_t at = s.sectionTable + i * sectionEntry;
        elf.put(at + 4, s.sections[i].type, 4);
        elf.put(at + (s.is64 ? 24 : 16), s.sections[i].offset, word);
        elf.put(at + (s.is64 ? 32 : 20), s.sections[i].size, word);
        elf.put(at + (s.is64 ? 44 : 28), s.sections[i].info, 4);
    }
    return elf.take();
}

constexpr std::uint32_t ProgBits = 1;
constexpr std::uint32_t NoBits = 8;

/// A plain program: code at 0..1000, a .bss that takes no file space, the section table last
/// (64-bit: 2000 + 3 × 64 = 2192; 32-bit: 2000 + 3 × 40 = 2120).
ElfSketch plainProgram(bool is64, bool bigEndian) {
    ElfSketch s;
    s.is64 = is64;
    s.bigEndian = bigEndian;
    s.programTable = is64 ? 64 : 52;
    s.segments = {{0, 1000}, {1000, 200}};
    s.sectionTable = 2000;
    // The first entry is the empty section that ELF reserves at index 0; the cases with extended
    // counts store the real count in it. The .bss range would end at 1200 + 100000 = 101200, far
    // past the 4096 bytes of the file, so counting it would refuse every plain sketch.
    s.sections = {{0, 0, 0}, {ProgBits, 300, 700}, {NoBits, 1200, 100000}};
    return s;
}

struct ImageEndCase {
    std::string label;
    ElfSketch sketch;
    // Zero is free to mean refusal because an accepted image holds at least its header of 52 or 64
    // bytes.
    std::uint64_t end; ///< 0: refused
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failures instead of
// the raw bytes of the struct.
void PrintTo(const ImageEndCase& c, std::ostream* os) {
    *os << c.label;
}

class ElfImageEndOf : public ::testing::TestWithParam<ImageEndCase> {};

TEST_P(ElfImageEndOf, SketchedHeaders) {
    const ImageEndCase& c = GetParam();
    const ElfImageEnd result = findElfImageEnd(buildElf(c.sketch));
    if (c.end == 0) {
        EXPECT_FALSE(result.ok) << "end " << result.end;
        EXPECT_FALSE(result.message.empty());
    } else {
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.end, c.end);
    }
}

// The sketch comes by value, so a change touches this case alone; the expected end is the one
// after the change.
ImageEndCase with(std::string label, ElfSketch s, std::uint64_t end,
                  const std::function<void(ElfSketch&)>& change) {
    change(s);
    return {std::move(label), std::move(s), end};
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ElfImageEndOf,
    ::testing::Values(
        ImageEndCase{"Plain64", plainProgram(true, false), 2192},
        ImageEndCase{"Plain32BigEndian", plainProgram(false, true), 2120},
        with("SectionAfterTable", plainProgram(true, false), 3000,
             [](ElfSketch& s) {
                 // Ends at 2500 + 500 = 3000, beyond the section table, which four entries now
                 // stretch to 2000 + 4 × 64 = 2256.
                 s.sections.push_back({ProgBits, 2500, 500});
             }),
        with("SegmentAfterTable", plainProgram(false, false), 3500,
             [](ElfSketch& s) {
                 // Ends at 3000 + 500 = 3500, so here a segment decides and not the section table,
                 // which ends at 2120.
                 s.segments.push_back({3000, 500});
             }),
        with("OnlyTheHeader", ElfSketch{}, 64, [](ElfSketch& s) { s.programTable = 0; }),
        with("SectionCountInFirstSection", plainProgram(true, true), 2192,
             [](ElfSketch& s) {
                 // With a count field of 0, ELF keeps the real number of sections in the size of
                 // the first one. Taking the 0 at its word would miss the table and its end at
                 // 2192.
                 s.sections[0].size = 3;
                 s.sectionCountField = 0;
             }),
        with("ProgramCountInFirstSection", plainProgram(true, false), 2192,
             [](ElfSketch& s) {
                 // 0xFFFF in the program count field means that the real count is in the info
                 // field of the first section, here the two segments of the plain program.
                 s.sections[0].info = 2;
                 s.programCountField = 0xFFFF;
             }),
        with("ProgramCountExtendedWithoutSections", plainProgram(true, false), 0,
             [](ElfSketch& s) {
                 s.programCountField = 0xFFFF;
                 // Without a section table there is no first section to hold the real count, so
                 // the end cannot be known.
                 s.sectionTable = 0;
                 s.sections.clear();
             }),
        with("FileEndsInsideSectionTable", plainProgram(true, false), 0,
             [](ElfSketch& s) { s.fileSize = 2100; }),
        with("SectionPastEnd", plainProgram(true, false), 0,
             [](ElfSketch& s) {
                 // The section starts inside the file but would end at 4000 + 200 = 4200, past its
                 // 4096 bytes.
                 s.sections.push_back({ProgBits, 4000, 200});
             }),
        with("SegmentSizeWrapsAround", plainProgram(true, false), 0,
             [](ElfSketch& s) {
                 // The size is 2^64 - 51, so offset plus size wraps around to 49, which looks like
                 // a small valid end unless the overflow is noticed.
                 s.segments.push_back({100, ~std::uint64_t{0} - 50});
             }),
        with("HugeSectionCount", plainProgram(true, false), 0,
             [](ElfSketch& s) {
                 // 2^30 entries of 64 bytes would need 2^36 bytes, so the count must be checked
                 // against the file size before the entries are walked.
                 s.sections[0].size = 1u << 30;
                 s.sectionCountField = 0;
             }),
        with("ProgramEntriesTooSmall", plainProgram(true, false), 0,
             [](ElfSketch& s) { s.programEntrySize = 8; }),
        with("FileEndsInsideHeader", ElfSketch{}, 0, [](ElfSketch& s) { s.fileSize = 40; })),
    [](const ::testing::TestParamInfo<ImageEndCase>& info) { return info.param.label; });

TEST(ElfImageEnd, RefusesWhatIsNoElfFile) {
    // The last two inputs stop after the 16 identification bytes, so they must be refused without
    // reading any later header field.
    for (const Bytes& bytes :
         {Bytes{}, lha::test::bytesOf("#!/bin/sh\necho not a program\n"),
          Bytes{0x7F, 'E', 'L', 'F', 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // unknown class
          Bytes{0x7F, 'E', 'L', 'F', 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}) { // unknown order
        const ElfImageEnd result = findElfImageEnd(bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
    }
}

} // namespace
} // namespace slidora::stub::test
