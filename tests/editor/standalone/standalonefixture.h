#pragma once
// A sandbox for stand-alone builds: stand-in data files (stub, player, library), picture and
// sound files written at test time, and the bundle read back member by member.

#include "editor/standalone/standalonebuild.h"
#include "model/slidelistfile.h"
#include "platform/lha/lhaarchivereader.h"
#include "tests/editor/editorfixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace slidora::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

/// A short 8-bit mono PCM WAV file whose samples are the bytes of `tag`, so that sounds made
/// with different tags differ.
inline Bytes wav(std::string_view tag) {
    Bytes samples(tag.begin(), tag.end());
    if (samples.size() % 2 != 0) samples.push_back(128);
    const auto le32 = [](Bytes& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto le16 = [](Bytes& b, std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    Bytes b = text("RIFF");
    le32(b, static_cast<std::uint32_t>(36 + samples.size()));
    for (char c : std::string_view("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
    le32(b, 16);
    le16(b, 1);    // PCM
    le16(b, 1);    // mono
    le32(b, 8000); // frames a second
    le32(b, 8000); // bytes a second
    le16(b, 1);    // bytes a frame
    le16(b, 8);    // bits a sample
    for (char c : std::string_view("data")) b.push_back(static_cast<std::uint8_t>(c));
    le32(b, static_cast<std::uint32_t>(samples.size()));
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

/// Bytes that look like nothing in particular, `n` long.
inline Bytes filler(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 5));
    return b;
}

inline TSlideRecord slideFor(const std::string& image, const std::string& audio = {}) {
    TSlideRecord r = newSlideRecord(image, SlideDefaults{4, true, true});
    r.AudioFile.assign(audio);
    r.CaptionText.assign("caption of " + image);
    return r;
}

/// The members of a bundle, by stored name, after the stub's bytes.
struct Bundle {
    Bytes stub;
    Bytes archive;
    std::map<std::string, Bytes> members;
    std::vector<std::string> names; ///< in archive order
    std::string error;
};

/// The editor's test ground (whose main window only the command's tests make) with the
/// build's sandbox in its folder.
class StandaloneTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        writeBytes(data() / "slidora1.dat", stubBytes());
        writeBytes(data() / "slidora2.dat", text("player program"));
        writeBytes(data() / "slidora3.dat", text("imaging library"));
        std::filesystem::create_directories(temporaryBase());
    }

    std::filesystem::path root() const { return dir.path().toStdString(); }
    std::filesystem::path data() const { return root() / "data"; }
    std::filesystem::path temporaryBase() const { return root() / "tmp"; }
    std::filesystem::path target() const { return root() / "out" / "show.exe"; }
    /// The real self-extracting stub, as the build places it beside the editor.
    static Bytes stubBytes() {
        static const Bytes stub = readBytes(SLIDORA_STUB_PATH);
        return stub;
    }

    /// Writes a solid picture in `format` ("BMP", "PNG") at `relative`.
    std::filesystem::path picture(const std::string& relative, const char* format,
                                  QSize size = {48, 32}) {
        const std::filesystem::path path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 90, 40));
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }
    std::filesystem::path file(const std::string& relative, const Bytes& bytes) {
        writeBytes(root() / relative, bytes);
        return root() / relative;
    }

    StandaloneBuildRequest request(std::vector<TSlideRecord> slides) const {
        std::filesystem::create_directories(target().parent_path());
        StandaloneBuildRequest r;
        r.slides = std::move(slides);
        r.target = target();
        r.dataFolder = data();
        r.temporaryBase = temporaryBase();
        return r;
    }

    StandaloneBuildResult build(const StandaloneBuildRequest& r) {
        progress.clear();
        return runStandaloneBuild(r, [this](const std::string& t) { progress.push_back(t); });
    }

    Bundle readBundle(const std::filesystem::path& path) const {
        Bundle bundle;
        const Bytes all = readBytes(path);
        const std::size_t stubSize = stubBytes().size();
        if (all.size() < stubSize) {
            bundle.error = "shorter than the stub";
            return bundle;
        }
        bundle.stub.assign(all.begin(), all.begin() + std::ptrdiff_t(stubSize));
        bundle.archive.assign(all.begin() + std::ptrdiff_t(stubSize), all.end());
        const lha::LhaArchiveRead read = lha::readLhaArchive(bundle.archive);
        bundle.error = read.message;
        for (const lha::LhaMember& m : read.members) {
            bundle.names.push_back(m.header.name);
            bundle.members[m.header.name] = m.data;
        }
        return bundle;
    }

    static SlideListRead slideList(const Bundle& bundle) {
        const auto it = bundle.members.find("IMAGES.SLD");
        if (it == bundle.members.end()) return {};
        return parseSlideList(it->second);
    }

    bool temporaryBaseIsEmpty() const { return std::filesystem::is_empty(temporaryBase()); }

    std::vector<std::string> progress;
};

} // namespace slidora::test
