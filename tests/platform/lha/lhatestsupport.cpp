/*
 * Makes the inputs of the LHA tests and runs outside commands on them. Generated contents repeat
 * from run to run, because the random generators start from given seeds. Archives come about in
 * two ways: makeArchive sends members through LhaArchiveWriter, while lh5ZeroBomb packs the bits
 * itself and then puts a serialized header in front. Tests that alter header bytes call
 * fixHeaderChecksum afterwards, and command output and exit status come back together in a
 * CommandResult.
 */
#include "lhatestsupport.h"

#include "platform/lha/bitwriter.h"
#include "platform/lha/lh5format.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include <sys/wait.h>

namespace slidora::lha::test {

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes randomBytes(std::size_t count, std::uint32_t seed) {
    // The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes with
    // every standard library.
    std::mt19937 rng(seed);
    Bytes bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng() >> 24);
    return bytes;
}

Bytes sampleText(std::size_t count) {
    static constexpr std::array<std::string_view, 16> words = {
        "slide", "show",    "the",  "picture", "caption", "sound", "of",   "and",
        "play",  "archive", "stub", "folder",  "image",   "time",  "grid", "editor"};
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < count) {
        text += words[rng() % words.size()];
        text += (rng() % 11 == 0) ? ".\n" : " ";
    }
    // The loop stops at or past count, so the last word or separator may be cut short here.
    text.resize(count);
    return bytesOf(text);
}

Bytes repeated(const Bytes& pattern, std::size_t count) {
    Bytes bytes(count);
    // The pattern needs at least one byte unless count is zero, as its size is the divisor.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = pattern[i % pattern.size()];
    return bytes;
}

Bytes readFile(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty result, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes makeArchive(const std::vector<NamedContents>& members, LhaWriterOptions options) {
    std::ostringstream out;
    LhaArchiveWriter writer(out, options);
    for (const auto& m : members)
        writer.appendMember(m.name, m.contents, SampleDosTime);
    const std::string text = out.str();
    return bytesOf(text);
}

Bytes lh5ZeroBomb(const std::string& name, std::uint32_t zeros) {
    Bytes packed;
    BitWriter bits(packed);
    // A block whose three codes each hold one symbol: every symbol costs no bits.
    const auto block = [&bits](std::uint32_t symbols, std::uint32_t literalOrLength) {
        bits.put(BlockSizeBits, symbols);
        // A count of zero announces a one-symbol code; the symbol itself follows in the same
        // width.
        bits.put(TBits, 0);
        bits.put(TBits, 0); // the pre-tree's only symbol
        bits.put(CBits, 0);
        bits.put(CBits, literalOrLength);
        bits.put(PBits, 0);
        bits.put(PBits, 0); // distance 1
    };
    block(1, 0); // one literal zero for the matches to copy
    const std::uint32_t longest = NC - 1; // a match of MaxMatch bytes
    // The literal block has already produced one zero, so zeros must be at least 1. Rounding up
    // gives a final partial match its own symbol: left = 1 still yields 1.
    for (std::uint64_t left = zeros - 1; left > 0;) {
        const std::uint64_t symbols =
            std::min<std::uint64_t>(MaxBlockSymbols, (left + MaxMatch - 1) / MaxMatch);
        block(static_cast<std::uint32_t>(symbols), longest);
        // The last match may reach past the end, so the subtraction is capped to keep the unsigned
        // count from wrapping.
        left -= std::min<std::uint64_t>(left, symbols * MaxMatch);
    }
    // The last bits must be in packed before its size goes into the header.
    bits.flush();
    LhaMemberHeader header;
    header.method = std::string(MethodLh5);
    header.packedSize = static_cast<std::uint32_t>(packed.size());
    header.originalSize = zeros;
    header.dosTime = SampleDosTime;
    header.name = name;
    header.crc = 0; // the CRC of zero bytes
    Bytes member = serializeMemberHeader(header);
    member.insert(member.end(), packed.begin(), packed.end());
    return member;
}

void fixHeaderChecksum(Bytes& archive, std::size_t offset) {
    unsigned sum = 0;
    // The size byte does not count itself or the checksum: a size of 22 sums offset + 2 to offset
    // + 23, modulo 256.
    for (std::size_t i = 0; i < archive[offset]; ++i)
        sum += archive[offset + 2 + i];
    archive[offset + 1] = static_cast<std::uint8_t>(sum);
}

CommandResult runCommand(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    std::size_t n;
    // Reading to the end before pclose keeps a talkative command from blocking on a full pipe.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::filesystem::path findIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
    const std::string wanted = upperCaseAscii(name);
    // Directory order is unspecified, so of several names differing only in case, whichever is
    // listed first wins. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (upperCaseAscii(entry.path().filename().string()) == wanted)
            return entry.path();
    return {};
}

} // namespace slidora::lha::test
