/*
 * Converts a show's motion settings, music and unrecognised tags to and from the tagged block
 * stored after the slide records. Parsing runs through nested bounded readers: one for the block
 * header, one for its entries, and further ones inside the payloads, so a wrong length in an inner
 * part cannot reach into its neighbours. A break in the framing discards the whole block, while a
 * bad payload under a known tag costs only that tag and leaves a message. Serializing gathers the
 * entries first, because their total length stands in front of them. Both directions clamp values,
 * and the field order of each write function must match its read function.
 */
#include "model/showextension.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace slidora {

namespace {

constexpr std::array<char, 4> ShowTag = {'S', 'H', 'O', 'W'};
constexpr std::array<char, 4> SlidesTag = {'S', 'L', 'I', 'D'};
constexpr std::array<char, 4> MusicTag = {'M', 'U', 'S', 'I'};
constexpr std::size_t MusicSettingsSize = 6;
constexpr std::size_t MaxTrackPathBytes = 4096;
constexpr std::size_t ShowPayloadSize = 4;
// Position 2, flags 1, kind 1, milliseconds 2, mode 1 and two frames of 6 bytes make 19. Adding a
// field to writeSlidesTag means changing this too.
constexpr std::size_t SlideEntrySize = 19;
constexpr std::size_t SlidesHeaderSize = 4;
constexpr std::uint8_t OwnTransition = 1;
constexpr std::uint8_t OwnPanZoom = 2;
// The largest 16-bit value, so 0.0 and 1.0 are both stored exactly.
constexpr double FractionUnit = 65535.0;

/// Reads little-endian values from a span and never past its end: a read that would is
/// refused and leaves the reader failed.
class ByteReader {
public:
    // Keeps a view, not a copy: the bytes must outlive the reader.
    explicit ByteReader(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}
    bool failed() const { return mFailed; }
    std::size_t left() const { return mBytes.size() - mPos; }

    // A refused read yields 0, so callers can read several fields in a row and test failed() once
    // afterwards.
    std::uint8_t u8() { return has(1) ? mBytes[mPos++] : 0; }
    std::uint16_t u16() {
        if (!has(2)) return 0;
        const std::uint16_t v = std::uint16_t(mBytes[mPos] | mBytes[mPos + 1] << 8);
        mPos += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!has(4)) return 0;
        std::uint32_t v = 0;
        // Starts from the highest byte, which is stored last.
        for (int i = 3; i >= 0; --i) v = v << 8 | mBytes[mPos + std::size_t(i)];
        mPos += 4;
        return v;
    }
    // An empty result does not by itself mean failure, since take(0) succeeds with one too;
    // failed() tells them apart.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!has(n)) return {};
        const auto part = mBytes.subspan(mPos, n);
        mPos += n;
        return part;
    }
    std::array<char, 4> tag() {
        std::array<char, 4> t{};
        const auto raw = take(4);
        if (!raw.empty()) std::memcpy(t.data(), raw.data(), 4);
        return t;
    }

private:
    // Comparing n with left() avoids the overflow that mPos + n could have. Failure sticks: after
    // one refused read even a shorter one that would fit is refused, so later fields are not read
    // from the wrong place.
    bool has(std::size_t n) {
        if (mFailed || n > left()) mFailed = true;
        return !mFailed;
    }
    std::span<const std::uint8_t> mBytes;
    std::size_t mPos = 0;
    bool mFailed = false;
};

// Collects little-endian bytes as the counterpart of ByteReader. It checks no ranges: callers
// bring values within 16 or 32 bits first, as the casts drop the higher bits.
class ByteWriter {
public:
    void u8(std::uint8_t v) { mOut.push_back(v); }
    void u16(std::uint16_t v) {
        mOut.push_back(std::uint8_t(v));
        mOut.push_back(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) mOut.push_back(std::uint8_t(v >> shift));
    }
    void bytes(std::span<const std::uint8_t> b) { mOut.insert(mOut.end(), b.begin(), b.end()); }
    void tag(const std::array<char, 4>& t) {
        for (char c : t) mOut.push_back(std::uint8_t(c));
    }
    // Gives out a modifiable reference so that serializeExtensionBlock can move the finished
    // buffer away.
    std::vector<std::uint8_t>& out() { return mOut; }

private:
    std::vector<std::uint8_t> mOut;
};

TransitionKind kindFromCode(std::uint8_t code) {
    // A kind from a later version that this reader cannot draw comes in as a crossfade, the
    // nearest to "something happens here".
    return code < TransitionKindCount ? static_cast<TransitionKind>(code) : TransitionKind::Crossfade;
}

// Codes above Frames, such as 3, become Auto.
PanZoomMode panZoomFromCode(std::uint8_t code) {
    return code <= std::uint8_t(PanZoomMode::Frames) ? static_cast<PanZoomMode>(code)
                                                     : PanZoomMode::Auto;
}

double fraction(std::uint16_t stored) { return stored / FractionUnit; }
// Rounds to the nearest step: 0.5 gives 32767.5, stored as 32768. Reading that back and storing it
// again gives 32768 once more.
std::uint16_t storedFraction(double value) {
    return std::uint16_t(std::lround(std::clamp(value, 0.0, 1.0) * FractionUnit));
}

PanZoomFrame readFrame(ByteReader& in) {
    // Kept within bounds in the stored units, so a frame read and written again is the same.
    static const auto MinScale = std::uint16_t(std::ceil(MinPanZoomScale * FractionUnit));
    PanZoomFrame f;
    f.centreX = fraction(in.u16());
    f.centreY = fraction(in.u16());
    // The minimum was rounded up to a whole step, so raising a small scale to it does not land
    // below MinPanZoomScale.
    f.scale = fraction(std::max(in.u16(), MinScale));
    return f;
}

void writeFrame(ByteWriter& out, const PanZoomFrame& frame) {
    const PanZoomFrame f = clampedFrame(frame);
    out.u16(storedFraction(f.centreX));
    out.u16(storedFraction(f.centreY));
    out.u16(storedFraction(f.scale));
}

// Returns false before touching show when the payload is short. A longer payload is accepted and
// its extra bytes are ignored.
bool readShowTag(std::span<const std::uint8_t> payload, ShowMotion& show) {
    if (payload.size() < ShowPayloadSize) return false;
    ByteReader in(payload);
    show.transition.kind = kindFromCode(in.u8());
    const PanZoomMode panZoom = panZoomFromCode(in.u8());
    // The show's default is off or automatic: frames belong to one picture.
    show.panZoom = panZoom == PanZoomMode::Frames ? PanZoomMode::Auto : panZoom;
    show.transition.durationMs = clampTransitionMs(in.u16());
    return true;
}

// The caller must have sized slides to the show already, because entries are placed by position
// and this function does not grow the vector.
bool readSlidesTag(std::span<const std::uint8_t> payload, std::vector<SlideMotion>& slides) {
    ByteReader in(payload);
    const std::size_t entrySize = in.u16();
    const std::size_t count = in.u16();
    // Settles all lengths before the loop, so each take below succeeds: 3 entries of 21 bytes need
    // 63 bytes left. Two 16-bit factors give at most 4294836225, which still fits in 32 bits.
    if (in.failed() || entrySize < SlideEntrySize || count * entrySize > in.left()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // A reader per entry lets a longer entry keep unknown fields at its end: with entrySize 21
        // the last 2 bytes are skipped and the next entry still starts in the right place.
        ByteReader entry(in.take(entrySize));
        const std::size_t position = entry.u16();
        const std::uint8_t flags = entry.u8();
        Transition transition{kindFromCode(entry.u8()), clampTransitionMs(entry.u16())};
        PanZoom panZoom;
        panZoom.mode = panZoomFromCode(entry.u8());
        // The declarators are evaluated left to right, so the start frame is read before the end
        // frame.
        const PanZoomFrame start = readFrame(entry), end = readFrame(entry);
        // Frames mean something only in Frames mode; otherwise they are the defaults.
        if (panZoom.mode == PanZoomMode::Frames) {
            panZoom.start = start;
            panZoom.end = end;
        }
        if (position >= slides.size()) continue; // a slide this show does not have
        SlideMotion& motion = slides[position];
        // A clear bit means the entry's value is mere filler and the slide gets no setting of its
        // own from it. Flags 1 takes the transition and ignores the pan-and-zoom fields; flags 3
        // takes both. If a position occurs twice, the later entry replaces just the parts it
        // flags.
        if (flags & OwnTransition) motion.transition = transition;
        if (flags & OwnPanZoom) motion.panZoom = panZoom;
    }
    return true;
}

// Fills a local ShowMusic and assigns it at the end, so a payload that fails halfway leaves music
// as it was.
bool readMusicTag(std::span<const std::uint8_t> payload, ShowMusic& music) {
    ByteReader in(payload);
    const std::size_t settingsSize = in.u16();
    if (in.failed() || settingsSize < MusicSettingsSize) return false;
    // Settings longer than 6 bytes are stepped over as a whole, and the track count is read right
    // after them.
    ByteReader settings(in.take(settingsSize));
    ShowMusic read;
    read.volumePercent = settings.u8();
    read.duckDb = settings.u8();
    read.fadeInMs = settings.u16();
    read.fadeOutMs = settings.u16();
    const std::size_t count = in.u16();
    for (std::size_t i = 0; i < count && !in.failed(); ++i) {
        const std::size_t length = in.u16();
        const auto path = in.take(length);
        // A length outside 1..4096 rejects the whole payload, unlike a path with a NUL, which
        // costs one track.
        if (length == 0 || length > MaxTrackPathBytes) return false;
        const std::string track(path.begin(), path.end());
        // A NUL names no file anywhere; the track is dropped, the others stay.
        if (track.find('\0') == std::string::npos) read.tracks.push_back(track);
    }
    // A path cut short comes out of take as an empty string and may already sit in read.tracks;
    // returning here discards it with the rest.
    if (in.failed() || settings.failed()) return false;
    // Settings without a track are not kept: they would not be written back.
    if (!read.tracks.empty()) music = read.clamped();
    return true;
}

void writeMusicTag(ByteWriter& out, const ShowMusic& music) {
    const ShowMusic m = music.clamped();
    ByteWriter payload;
    payload.u16(std::uint16_t(MusicSettingsSize));
    payload.u8(std::uint8_t(m.volumePercent));
    payload.u8(std::uint8_t(m.duckDb));
    payload.u16(std::uint16_t(m.fadeInMs));
    payload.u16(std::uint16_t(m.fadeOutMs));
    // The pointers refer to strings in m, which lives until the function ends. Filtering comes
    // before the count is written, so the count matches the paths that follow, and one path the
    // reader would reject cannot cost the others.
    std::vector<const std::string*> tracks;
    for (const std::string& track : m.tracks)
        if (!track.empty() && track.size() <= MaxTrackPathBytes) tracks.push_back(&track);
    payload.u16(std::uint16_t(std::min<std::size_t>(tracks.size(), 0xFFFF)));
    for (std::size_t i = 0; i < tracks.size() && i < 0xFFFF; ++i) {
        payload.u16(std::uint16_t(tracks[i]->size()));
        payload.bytes({reinterpret_cast<const std::uint8_t*>(tracks[i]->data()), tracks[i]->size()});
    }
    // The payload was built apart because its length must precede it and depends on the paths.
    out.tag(MusicTag);
    out.u32(std::uint32_t(payload.out().size()));
    out.bytes(payload.out());
}

void writeShowTag(ByteWriter& out, const ShowMotion& show) {
    out.tag(ShowTag);
    out.u32(ShowPayloadSize);
    out.u8(std::uint8_t(show.transition.kind));
    // Applies the same rule as readShowTag: a show-wide Frames mode is stored as Auto.
    out.u8(std::uint8_t(show.panZoom == PanZoomMode::Frames ? PanZoomMode::Auto : show.panZoom));
    out.u16(std::uint16_t(clampTransitionMs(show.transition.durationMs)));
}

// Stores just the slides that differ from the default, each with its position, so gaps need no
// filler entries. Nothing is written when there are none.
void writeSlidesTag(ByteWriter& out, const std::vector<SlideMotion>& slides, std::size_t count) {
    std::vector<std::size_t> own;
    for (std::size_t i = 0; i < std::min(count, slides.size()); ++i)
        if (!slides[i].isDefault()) own.push_back(i);
    if (own.empty()) return;
    out.tag(SlidesTag);
    // Computed ahead of the entries, so it must equal what the loop writes: three slides give 4 +
    // 3 × 19 = 61 bytes.
    out.u32(std::uint32_t(SlidesHeaderSize + own.size() * SlideEntrySize));
    out.u16(std::uint16_t(SlideEntrySize));
    out.u16(std::uint16_t(own.size()));
    for (const std::size_t i : own) {
        const SlideMotion& m = slides[i];
        // An unset half is filled with defaults to keep the entry at its fixed size; its flag bit
        // stays clear, so the reader passes over it.
        const Transition transition = m.transition.value_or(Transition{});
        const PanZoom panZoom = m.panZoom.value_or(PanZoom{});
        out.u16(std::uint16_t(i));
        out.u8(std::uint8_t((m.transition ? OwnTransition : 0) | (m.panZoom ? OwnPanZoom : 0)));
        out.u8(std::uint8_t(transition.kind));
        out.u16(std::uint16_t(clampTransitionMs(transition.durationMs)));
        out.u8(std::uint8_t(panZoom.mode));
        const bool frames = panZoom.mode == PanZoomMode::Frames;
        writeFrame(out, frames ? panZoom.start : PanZoomFrame{});
        writeFrame(out, frames ? panZoom.end : PanZoomFrame{});
    }
}

// Starts from a fresh result, so entries decoded before the damage was found do not get out. The
// slides are still sized to the show.
ExtensionRead damaged(std::size_t slideCount, std::string message) {
    ExtensionRead read;
    read.status = ExtensionStatus::Damaged;
    read.extension.slides.resize(slideCount);
    read.message = std::move(message);
    return read;
}

} // namespace

// The length of slides does not matter: a list holding nothing but default motions counts as
// empty.
bool ShowExtension::isEmpty() const {
    return show.isDefault() && music.isEmpty() && unknownTags.empty() &&
           std::all_of(slides.begin(), slides.end(), [](const SlideMotion& m) { return m.isDefault(); });
}

ExtensionRead parseExtensionBlock(std::span<const std::uint8_t> bytes, std::size_t slideCount) {
    ExtensionRead read;
    read.extension.slides.resize(slideCount);
    if (bytes.size() < ExtensionMagic.size() ||
        std::memcmp(bytes.data(), ExtensionMagic.data(), ExtensionMagic.size()) != 0)
        return read;

    // Reads from the magic again, so the four header fields consume 4 + 2 + 2 + 4 = 12 bytes and
    // left() is then what follows the header.
    ByteReader header(bytes);
    header.tag();
    header.u16(); // the version: tags are read from a block of any version
    header.u16();
    const std::uint32_t entryBytes = header.u32();
    if (header.failed()) return damaged(slideCount, "the settings after the slides end early");
    if (entryBytes > MaxExtensionEntryBytes || entryBytes > header.left())
        return damaged(slideCount, "the settings after the slides are cut off or too long");

    // Confined to the announced length: an entry that claims more fails, even if the file has
    // further bytes after the block.
    ByteReader entries(header.take(entryBytes));
    ShowExtension ext;
    ext.slides.resize(slideCount);
    bool sawShow = false, sawSlides = false, sawMusic = false;
    // Each pass consumes at least the 8 bytes of tag and length or returns. A remainder of 3 bytes
    // fails in tag() and makes the block Damaged.
    while (entries.left() > 0) {
        const std::array<char, 4> tag = entries.tag();
        const std::uint32_t length = entries.u32();
        const auto payload = entries.take(length);
        if (entries.failed())
            return damaged(slideCount, "an entry of the settings after the slides is cut off");
        // The first entry of a known tag counts. A repeated one matches no branch below, so it is
        // neither read nor kept among the unknown tags.
        if (tag == ShowTag && !sawShow) {
            sawShow = true;
            if (!readShowTag(payload, ext.show)) read.message = "the show's settings are too short";
        } else if (tag == SlidesTag && !sawSlides) {
            sawSlides = true;
            if (!readSlidesTag(payload, ext.slides)) {
                ext.slides.assign(slideCount, SlideMotion{});
                read.message = "the slides' own settings are damaged and were left out";
            }
        } else if (tag == MusicTag && !sawMusic) {
            sawMusic = true;
            if (!readMusicTag(payload, ext.music))
                read.message = "the show's music is damaged and was left out";
        } else if (tag != ShowTag && tag != SlidesTag && tag != MusicTag) {
            ext.unknownTags.push_back({tag, {payload.begin(), payload.end()}});
        }
    }
    // A known tag with a bad payload still ends here with Ok; read.message then holds the last
    // such problem.
    read.status = ExtensionStatus::Ok;
    read.extension = std::move(ext);
    return read;
}

std::vector<std::uint8_t> serializeExtensionBlock(const ShowExtension& extension,
                                                  std::size_t slideCount) {
    // Shortened before the emptiness test, so a motion left over beyond slideCount does not cause
    // a block by itself.
    ShowExtension trimmed = extension;
    if (trimmed.slides.size() > slideCount) trimmed.slides.resize(slideCount);
    if (trimmed.isEmpty()) return {};

    ByteWriter entries;
    if (!extension.show.isDefault()) writeShowTag(entries, extension.show);
    writeSlidesTag(entries, trimmed.slides, slideCount);
    if (!extension.music.isEmpty()) writeMusicTag(entries, extension.music);
    // The 8 stands for the tag and length in front of the payload. A tag that is too large is
    // passed over, and a smaller one after it may still fit.
    for (const ExtensionTag& unknown : extension.unknownTags) {
        // What a reader would refuse is not written: the block stays readable whole.
        if (entries.out().size() + 8 + unknown.payload.size() > MaxExtensionEntryBytes) continue;
        entries.tag(unknown.tag);
        entries.u32(std::uint32_t(unknown.payload.size()));
        entries.bytes(unknown.payload);
    }
    ByteWriter block;
    block.tag(ExtensionMagic);
    block.u16(ExtensionVersion);
    block.u16(0);
    block.u32(std::uint32_t(entries.out().size()));
    block.bytes(entries.out());
    // out() returns a reference, so without the move the whole block would be copied.
    return std::move(block.out());
}

} // namespace slidora
