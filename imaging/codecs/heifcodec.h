#pragma once
// HEIF decoding over libheif: HEIC photos as phones take them (HEVC, often a grid of tiles with
// a thumbnail), and whatever else a generic HEIF container holds that libheif has a decoder
// for. Pure functions, no state of ours shared between calls: callable from any thread.

#include "imaging/codecs/imagedecoder.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// What the `ftyp` box at the start of an ISO base media file says it holds.
enum class IsoImageKind {
    None, ///< no `ftyp` box, or no brand of a still picture we decode
    Heif, ///< heic, heix, hevc, heim, heis, or the generic mif1 / msf1
    Avif, ///< avif, avis
};

/// The kind by the major brand, else by the compatible brands (an AVIF brand wins over the
/// generic mif1 / msf1, which AVIF files list too). Only the bytes at hand are read.
IsoImageKind isoImageKind(std::span<const std::uint8_t> data);

/// Decodes the primary picture of a HEIF file upright: libheif applies the container's
/// transforms (clean aperture, irot, imir) itself. An EXIF orientation the file may also carry
/// is not applied on top: in HEIF it only repeats what irot/imir already say, and turning by
/// both would turn twice. fullWidth × fullHeight is the primary picture's upright size. With a
/// cover box in `request`, the smallest thumbnail stored with the picture that still covers
/// coverSize() is decoded instead (a damaged thumbnail falls back to the primary picture); the
/// caller area-filters whatever is larger than coverSize(). Errors as data: a picture beyond
/// dimensionsAllowed() is refused before its pixels are decoded, and so is a damaged or
/// truncated file.
DecodedPicture decodeHeif(std::span<const std::uint8_t> data, const DecodeRequest& request = {});

} // namespace slidora::imaging
