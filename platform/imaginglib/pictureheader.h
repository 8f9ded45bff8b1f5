#pragma once
// The size of a picture read from its header alone, so a buffer can answer its width and
// height before (or without) decoding its pixels. Pure functions, callable from any thread.

#include <cstdint>
#include <span>
#include <string>

namespace slidora::imaginglib {

struct PictureHeader {
    bool sizeKnown = false; ///< false: only decoding tells the size
    int width = 0;          ///< upright, after the EXIF orientation
    int height = 0;
    std::string compression; ///< how the pixels are stored, when the header says; else empty
};

/// Reads JPEG streams (the frame header and the EXIF orientation) and PNG files (IHDR). Other
/// formats, and headers that are cut short or give a zero side, give sizeKnown == false.
PictureHeader readPictureHeader(std::span<const std::uint8_t> data);

} // namespace slidora::imaginglib
