#pragma once
// Fixtures for the codec tests: temporary folders, pictures drawn in code, files converted
// from them by ImageMagick at test time, and picture comparison.

#include "tempdir.h"
#include "imaging/codecs/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace slidora::imaging::test {


/// Builds little-endian test files byte by byte.
struct ByteBuilder {
    std::vector<std::uint8_t> bytes;
    ByteBuilder& u8(unsigned v) {
        bytes.push_back(std::uint8_t(v));
        return *this;
    }
    ByteBuilder& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    ByteBuilder& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteBuilder& raw(std::initializer_list<unsigned> values) {
        for (unsigned v : values)
            u8(v);
        return *this;
    }
    ByteBuilder& zeros(std::size_t count) {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    std::span<const std::uint8_t> span() const { return bytes; }
};

enum class Pattern {
    TrueColour, ///< thousands of colours, each corner its own
    Alpha,      ///< true colour with alpha varying from 0 to 255
    Colours40,  ///< 40 distinct colours (an 8-bit palette)
    Colours16,  ///< 16 distinct colours (a 4-bit palette)
    Mono,       ///< black and white
    Grey,       ///< grey levels
};

/// An asymmetric picture, so that any flip or mirror shows.
Image makePattern(Pattern pattern, int width, int height);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/// True when ImageMagick's `convert` was found when the build was configured.
bool haveConvert();

/// Writes `image` as PAM and has `convert` turn it into a file of `format` ("BMP3") with
/// `options` between input and output. Returns the target's bytes, empty on failure.
std::vector<std::uint8_t> convertPicture(const TempDir& dir, const Image& image,
                                         const std::string& options, const std::string& format);

/// Has `convert` read `bytes` as `format` ("BMP") and hands back the width × height RGBA
/// pixels it saw; a null Image when it failed.
Image readWithConvert(const TempDir& dir, const std::vector<std::uint8_t>& bytes,
                      const std::string& format, int width, int height);

/// Same size and every channel within `tolerance`; names the first differing pixel.
::testing::AssertionResult samePicture(const Image& expected, const Image& actual,
                                       int tolerance = 0);

} // namespace slidora::imaging::test
