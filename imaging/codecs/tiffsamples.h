#pragma once
// TIFF pictures that libtiff's RGBA reader refuses or misreads, read through its strip and
// tile interface and converted here: integer samples of any depth up to 32 bits other than
// the unsigned 1, 2, 4, 8 (and RGB 16) bits it handles, signed samples, floating-point ones
// (16, 24, 32 and 64 bits), 16-bit CMYK, and CIE L*a*b*. Internal to the TIFF codec; pure
// functions on a caller-owned handle.

#include "imaging/codecs/image.h"

#include <tiffio.h>

#include <string>

namespace slidora::imaging::tiffdetail {

/// True when the current directory is a picture readSampledPicture() handles and the RGBA
/// reader does not handle well.
bool needsSampleReader(TIFF* tif);

/// Reads the current directory's picture in stored row order (no orientation applied) to
/// non-premultiplied ARGB: high bit depths are scaled down, floating-point samples mapped
/// through their range (the SMin/SMaxSampleValue tags, else 0..1 when the data lies there,
/// else the data's own range), CMYK converted as ink over white, and L*a*b* converted to sRGB
/// with the D65 white point. False with `error` set on any libtiff error.
bool readSampledPicture(TIFF* tif, Image& image, std::string& error);

} // namespace slidora::imaging::tiffdetail
