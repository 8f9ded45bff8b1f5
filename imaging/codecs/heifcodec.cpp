/*
 * Tells HEIF and AVIF files apart by the brands in their leading box, and decodes HEIF pictures
 * through libheif into our ARGB images. isoImageKind() works on the bytes alone, while
 * decodeHeif() first pins the library, then opens a context over the caller's bytes, takes the
 * primary picture's handle and checks its size. A reduced request tries a covering thumbnail
 * before the primary picture; both go through decodeHandle(), which asks libheif for interleaved
 * RGBA that toArgb() repacks. Owning pointers release the libheif objects on early returns, and
 * failures come back as text in the result.
 */
#include "imaging/codecs/heifcodec.h"

#include "imaging/codecs/byteorder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace slidora::imaging {

namespace {

using Brand = std::array<char, 4>;

constexpr std::array<Brand, 5> HeifBrands = {{{'h', 'e', 'i', 'c'},
                                              {'h', 'e', 'i', 'x'},
                                              {'h', 'e', 'v', 'c'},
                                              {'h', 'e', 'i', 'm'},
                                              {'h', 'e', 'i', 's'}}};
constexpr std::array<Brand, 2> AvifBrands = {{{'a', 'v', 'i', 'f'}, {'a', 'v', 'i', 's'}}};
// These say only "a HEIF container": the codec of the picture inside (libheif knows more than
// HEVC) decides whether it decodes.
constexpr std::array<Brand, 2> GenericBrands = {{{'m', 'i', 'f', '1'}, {'m', 's', 'f', '1'}}};

template <std::size_t N> bool isOneOf(const Brand& brand, const std::array<Brand, N>& brands) {
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

// A generic brand gives None here, so isoImageKind() has to test for those separately.
IsoImageKind kindOfBrand(const Brand& brand) {
    if (isOneOf(brand, AvifBrands))
        return IsoImageKind::Avif;
    if (isOneOf(brand, HeifBrands))
        return IsoImageKind::Heif;
    return IsoImageKind::None;
}

// Unchecked: the caller guarantees that four bytes from `at` lie inside the data.
Brand brandAt(std::span<const std::uint8_t> d, std::size_t at) {
    return {char(d[at]), char(d[at + 1]), char(d[at + 2]), char(d[at + 3])};
}

// libheif's decoder plugins live in a process-wide registry. One reference, taken on first use
// and given back at exit, keeps them loaded: a reference per decode would unload and reload
// them between decodes, and libheif versions differ in how safely that races between threads.
class HeifLibrary {
public:
    HeifLibrary() { heif_init(nullptr); }
    ~HeifLibrary() { heif_deinit(); }
    // A copy's destructor would give back a reference that was never taken.
    HeifLibrary(const HeifLibrary&) = delete;
    HeifLibrary& operator=(const HeifLibrary&) = delete;
};

// A function-local static is built once even when threads arrive together, and later calls cost
// next to nothing.
void holdHeifLibrary() {
    static const HeifLibrary library;
}

// unique_ptr skips its deleter on null, so these deleters never see a null pointer.
struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using HeifImage = std::unique_ptr<heif_image, ImageRelease>;
using Options = std::unique_ptr<heif_decoding_options, OptionsFree>;

// libheif's messages live in the context, so they are copied out before it goes.
std::string messageOf(const heif_error& error) {
    return std::string("HEIF: ") +
           (error.message && *error.message ? error.message : "cannot decode");
}

PictureSize sizeOf(const heif_image_handle* handle) {
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// The smallest thumbnail that is at least `target` on both sides, if the file has one.
Handle coveringThumbnail(heif_image_handle* primary, PictureSize target) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return nullptr;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    std::int64_t bestPixels = 0;
    // Goes by the number of IDs written, which need not equal the count asked for.
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[std::size_t(i)], &raw).code !=
            heif_error_Ok)
            continue;
        // Owned before the tests below, so a rejected thumbnail is released on `continue`.
        Handle thumbnail(raw);
        const PictureSize size = sizeOf(thumbnail.get());
        // Widened first: this product is formed before the size check, and two unchecked ints
        // could overflow.
        const std::int64_t pixels = std::int64_t(size.width) * size.height;
        // With a 534 × 400 target, 512 × 384 is too small, 640 × 480 is taken and a later 1280 ×
        // 960 loses to it. On equal pixel counts the earlier one stays.
        if (!dimensionsAllowed(size.width, size.height) || size.width < target.width ||
            size.height < target.height || (best && pixels >= bestPixels))
            continue;
        best = std::move(thumbnail);
        bestPixels = pixels;
    }
    return best;
}

// Copies libheif's RGBA rows (8 bits a sample, in that byte order) into ARGB pixels.
Image toArgb(const heif_image* decoded) {
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* rows =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // The order matters: once dimensionsAllowed() has capped the width at 30000, width * 4 is at
    // most 120000 and cannot overflow. A stride below that would make the loop read past a row's
    // end.
    if (!rows || !dimensionsAllowed(width, height) || stride < width * 4)
        return {};
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // Steps by stride rather than width * 4, since libheif may pad its rows.
        const std::uint8_t* s = rows + std::size_t(stride) * std::size_t(y);
        std::uint32_t* out = image.row(y);
        for (int x = 0; x < width; ++x, s += 4)
            out[x] = argb(s[0], s[1], s[2], s[3]);
    }
    return image;
}

DecodeResult decodeHandle(heif_image_handle* handle) {
    const Options options(heif_decoding_options_alloc());
    if (!options)
        return DecodeResult::failure("HEIF: out of memory");
    // Deeper samples (10 and 12 bits are common in HEIC) are cut to the 8 bits we show.
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    const heif_error error = heif_decode_image(handle, &raw, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, options.get());
    // Takes ownership before the error check, so whatever the call left in `raw` is freed on both
    // paths.
    const HeifImage decoded(raw);
    if (error.code != heif_error_Ok)
        return DecodeResult::failure(messageOf(error));
    DecodeResult result;
    result.image = toArgb(decoded.get());
    if (result.image.isNull())
        return DecodeResult::failure("HEIF: unexpected picture layout");
    return result;
}

} // namespace

IsoImageKind isoImageKind(std::span<const std::uint8_t> data) {
    // Sixteen bytes cover the box size, its type, the major brand and the minor version.
    if (data.size() < 16 || std::memcmp(data.data() + 4, "ftyp", 4) != 0)
        return IsoImageKind::None;
    const std::uint32_t boxSize = be32(data, 0);
    if (boxSize < 16)
        return IsoImageKind::None;
    const Brand major = brandAt(data, 8);
    if (const IsoImageKind kind = kindOfBrand(major); kind != IsoImageKind::None)
        return kind;
    // Compatible brands follow the minor version, up to the end of the box.
    const std::size_t end = std::min<std::size_t>(boxSize, data.size()) / 4 * 4;
    bool generic = isOneOf(major, GenericBrands);
    IsoImageKind found = IsoImageKind::None;
    // `end` is rounded down to a multiple of 4, so a brand cut off by the data is never read: a
    // 28-byte box with 26 bytes at hand gives 24, and brands are read at 16 and 20.
    for (std::size_t at = 16; at < end; at += 4) {
        const Brand brand = brandAt(data, at);
        const IsoImageKind kind = kindOfBrand(brand);
        if (kind == IsoImageKind::Avif)
            return kind;
        // Only remembered, because an AVIF brand further on still wins: mif1 with heic, then avif,
        // is Avif.
        if (kind == IsoImageKind::Heif)
            found = kind;
        generic = generic || isOneOf(brand, GenericBrands);
    }
    return found != IsoImageKind::None || generic ? IsoImageKind::Heif : IsoImageKind::None;
}

DecodedPicture decodeHeif(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture picture;
    picture.format = ImageFormat::Heif;
    // Comes before any other libheif call, so the decoder plugins are registered by the time a
    // picture is decoded.
    holdHeifLibrary();
    const Context context(heif_context_alloc());
    if (!context) {
        picture.result = DecodeResult::failure("HEIF: out of memory");
        return picture;
    }
    // libheif refuses wider or taller pictures (and grids) before it allocates them.
    heif_context_set_maximum_image_size_limit(context.get(), MaxImageDimension);
    // The context borrows the caller's bytes, so they must stay alive until it is freed on return.
    // The result holds copied pixels and does not depend on them.
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), data.data(),
                                                                  data.size(), nullptr);
    heif_image_handle* raw = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(context.get(), &raw);
    // Null when reading failed. Declared after the context, so it is released before it.
    const Handle primary(raw);
    if (error.code != heif_error_Ok) {
        picture.result = DecodeResult::failure(messageOf(error));
        return picture;
    }
    const PictureSize full = sizeOf(primary.get());
    if (!dimensionsAllowed(full.width, full.height)) {
        picture.result = DecodeResult::failure("HEIF dimensions too large");
        return picture;
    }
    picture.fullWidth = full.width;
    picture.fullHeight = full.height;
    // A 4000 × 3000 picture with a 400 × 400 cover box needs 534 × 400, which the thumbnail must
    // reach. The full size set above remains the primary picture's either way.
    if (request.reduced())
        if (const Handle thumbnail =
                coveringThumbnail(primary.get(), coverSize(full.width, full.height, request))) {
            picture.result = decodeHandle(thumbnail.get());
            if (picture.result.ok())
                return picture;
        }
    // Overwrites a failed thumbnail's error, so the caller hears about the primary picture only.
    picture.result = decodeHandle(primary.get());
    return picture;
}

} // namespace slidora::imaging
