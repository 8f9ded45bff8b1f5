#pragma once
// Where a picture ends inside a file of pictures stored back to back with no lengths (a
// stand-alone show's image data file). Every format is delimited from its own data, so the
// next picture never leaks into this one. Pure functions, callable from any thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace slidora::imaginglib {

/// The length of the picture at the start of `data` (which runs to the end of the file):
/// - JPEG (and PIC, a JPEG stream): the markers and the entropy-coded data are walked to EOI;
///   a stream that breaks off where another SOI begins ends there;
/// - PNG: chunk by chunk to IEND;
/// - BMP: the file-size field when it covers the pixel data the header describes, else the end
///   of that pixel data;
/// - RIFF (WebP): the RIFF size;
/// - ISO-BMFF (HEIF, AVIF): the top-level boxes up to a second `ftyp` box or the first box
///   that is not one;
/// - anything else (TIFF, TGA, PCX, KQP), and any of the above when its structure runs past
///   the end of `data`: all of `data`.
/// The result is at most data.size(), and 0 only for empty data.
std::size_t findPictureExtent(std::span<const std::uint8_t> data);

/// True when `data` starts like a picture by its own bytes: a signature the decoders know
/// (BMP or packed DIB, JPEG, PNG, TIFF, WebP, HEIF/AVIF, PCX) or a KQP file's "KQP" magic.
/// Data at an offset inside a file of pictures must: TGA has no signature (and is never stored
/// unconverted), and searching arbitrary bytes for an embedded JPEG stream would find the next
/// picture's.
bool startsLikePicture(std::span<const std::uint8_t> data);

} // namespace slidora::imaginglib
