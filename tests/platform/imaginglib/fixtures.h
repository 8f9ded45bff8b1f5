#pragma once
// Pictures for the imaging library's tests, encoded at test time.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace slidora::imaginglib::test {

using Bytes = std::vector<std::uint8_t>;

/// A picture of one colour.
imaging::Image solidPicture(int width, int height, std::uint32_t colour);

/// A picture whose left half is `left` and right half `right`.
imaging::Image halvesPicture(int width, int height, std::uint32_t left, std::uint32_t right);

/// A picture with fine detail everywhere: one-pixel stripes across, alternating black and white.
imaging::Image stripedPicture(int width, int height);

enum class JpegKind { Baseline, Progressive };
Bytes encodeJpeg(const imaging::Image& image, int quality = 95, JpegKind kind = JpegKind::Baseline);
Bytes encodePng(const imaging::Image& image);
Bytes encodeWebp(const imaging::Image& image);

/// The parts back to back; `offsets` (when given) receives where each part starts.
Bytes concatenate(const std::vector<Bytes>& parts, std::vector<std::int32_t>* offsets = nullptr);

void writeFile(const std::filesystem::path& path, const Bytes& bytes);

/// True when every channel of the two colours differs by at most `tolerance`.
bool closeColour(std::uint32_t a, std::uint32_t b, int tolerance);

} // namespace slidora::imaginglib::test
