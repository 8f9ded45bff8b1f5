#pragma once
// Fixtures for the library-backed codec tests: pictures drawn at test time, files written
// with the libraries themselves, and a scratch folder per test.

#include "tempdir.h"
#include "imaging/codecs/image.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace slidora::imaging::test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t White = 0xFFFFFFFFu;

/// Quadrants: red top left, green top right, blue bottom left, white bottom right.
Image makeQuadrants(int width, int height);
/// Smooth gradients with deterministic noise: compresses like a photo.
Image makePhotoLike(int width, int height);

/// The corners TL, TR, BL, BR of makeQuadrants() stored under orientation `tag`, as they must
/// appear once the picture is turned upright.
std::vector<std::uint32_t> uprightCorners(int tag);
/// Colours of the four corner areas (sampled a quarter inside), in the order TL, TR, BL, BR.
std::vector<std::uint32_t> cornerColours(const Image& image);
/// Every channel within `tolerance`.
bool closeColour(std::uint32_t a, std::uint32_t b, int tolerance = 40);
/// Mean absolute difference per channel over two same-size pictures (RGB only).
double meanDifference(const Image& a, const Image& b);

/// A plain JPEG written with libjpeg (quality 90), optionally greyscale or progressive.
Bytes encodeTestJpeg(const Image& image, bool grey = false, bool progressive = false);
/// Inserts an APP1 Exif segment carrying the orientation tag right after SOI.
Bytes withExifOrientation(const Bytes& jpeg, int orientation, bool bigEndian = false);

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

/// True when the shell finds `tool` (ImageMagick's convert and identify are optional).
bool haveTool(const std::string& tool);
/// Runs a shell command; returns its standard output, or nothing when it failed.
bool runCommand(const std::string& command, std::string* output = nullptr);


} // namespace slidora::imaging::test
