// Regression: jlha stopped after 16384 of 1048576 bytes, without an error, on a member whose
// data ended in blocks of one-symbol tables (symbols of no bits) exactly at a byte border.
// jlha refills its bit buffer before each symbol and takes an empty buffer at the end of the
// data for the end of the member. The encoder now ends its data with seven zero bits, as
// LHA's own encoder does, so the buffer is never empty while symbols remain.

#include "lhatestsupport.h"
#include "tempdir.h"

#include "platform/lha/lh5encoder.h"

#include <gtest/gtest.h>

namespace slidora::lha::test {
namespace {

using imaging::test::TempDir;

TEST(EndsInZeroBitSymbols, DataEndWithSevenPaddingBitsAtLeast) {
    const auto packed = Lh5Encoder().encode(Bytes(1 << 20, 0xAA));
    ASSERT_TRUE(packed.has_value());
    // The last block is a one-symbol table whose symbols take no bits; its tables end seven
    // or more zero bits before the end of the data.
    EXPECT_EQ(packed->back() & 0x7F, 0);
}

TEST(EndsInZeroBitSymbols, JlhaReadsTheWholeMember) {
    if (std::string(SLIDORA_JLHA_PROGRAM).empty())
        GTEST_SKIP() << "jlha is not installed";
    TempDir dir;
    std::vector<NamedContents> members;
    for (std::size_t size : {std::size_t{1} << 20, std::size_t{16384 * 3}, std::size_t{100001}})
        members.push_back({"run" + std::to_string(size) + ".bin", Bytes(size, 0xAA)});
    writeFile(dir.path("runs.lzh"), makeArchive(members));
    const CommandResult extracted = runCommand("cd " + shellQuote(dir.path("").string()) + " && " +
                                               shellQuote(SLIDORA_JLHA_PROGRAM) + " xq runs.lzh");
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
    for (const auto& m : members) {
        const auto file = findIgnoringCase(dir.path(""), m.name);
        ASSERT_FALSE(file.empty()) << m.name;
        EXPECT_EQ(readFile(file).size(), m.contents.size()) << m.name;
        EXPECT_TRUE(readFile(file) == m.contents) << m.name;
    }
}

} // namespace
} // namespace slidora::lha::test
