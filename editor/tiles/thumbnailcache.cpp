/*
 * Keeps thumbnails as PNG files in a folder tree shared with other programs, following the desktop
 * thumbnail standard. The file's URI is hashed into the entry name, and a stamp of URI,
 * modification time and size is stored inside the PNG to tell whether the entry is still current.
 * Reading, writing and failure marks all begin with stampOf(), which refuses what must not have a
 * thumbnail. Writing encodes the PNG in memory and hands it to store(), which puts it in place by
 * a rename. Reading checks the chunk lengths and picture size before decoding, and compares the
 * stamp afterwards.
 */
#include "editor/tiles/thumbnailcache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#ifndef SLIDORA_VERSION
#error "SLIDORA_VERSION names the failure folder"
#endif

namespace slidora {

namespace {

// Other programs look for these exact keys, so their spelling is part of the file format.
constexpr char UriKey[] = "Thumb::URI";
constexpr char MTimeKey[] = "Thumb::MTime";
constexpr char SizeKey[] = "Thumb::Size";
constexpr char WidthKey[] = "Thumb::Image::Width";
constexpr char HeightKey[] = "Thumb::Image::Height";
constexpr char SoftwareKey[] = "Software";
constexpr char Software[] = "Slidora " SLIDORA_VERSION;
constexpr char FailFolder[] = "fail/slidora-" SLIDORA_VERSION;
// A cached PNG of 256 × 256 is well under this; anything larger is not read.
constexpr qint64 MaxEntryBytes = 4 << 20;
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions OwnerFolder = OwnerOnly | QFile::ExeOwner;

QString folderName(ThumbnailFlavour flavour) {
    return flavour == ThumbnailFlavour::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

// The choice of unescaped bytes affects the URI and so the hashed entry name. Changing it would
// make existing entries for such paths unreachable.
bool isUriSafe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return QByteArrayView("!$&'()*+,-./:=@_~").contains(char(c));
}

// Empty or non-numeric text gives nullopt, which compares unequal to any stamp value.
std::optional<qint64> number(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// ---- Writing the PNG through libpng, which keeps the text chunks uncompressed (tEXt); Qt's
// writer compresses long values into zTXt, which some readers of the standard skip.

struct PngWriter {
    // Both pointers may still be null when the destructor runs, since libpng accepts that. The
    // caller owns this object, so it is freed on success and on failure alike.
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The I/O pointer is the QByteArray that writePng() registers.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data),
                                                           qsizetype(length));
}

void noFlush(png_structp) {}

// The only frame with a setjmp; everything it touches is owned by the caller.
bool writePng(PngWriter& writer, QByteArray& out, const QImage& pixels, bool alpha,
              std::vector<png_text>& texts, std::vector<png_bytep>& rows) {
    // libpng reports an error by jumping back here. No object with a destructor may be created in
    // this function, because the jump would skip its destruction.
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_set_write_fn(writer.png, &out, appendBytes, noFlush);
    png_set_IHDR(writer.png, writer.info, png_uint_32(pixels.width()), png_uint_32(pixels.height()),
                 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The texts are set before png_write_info(), which places them ahead of the pixels.
    png_set_text(writer.png, writer.info, texts.data(), int(texts.size()));
    png_write_info(writer.png, writer.info);
    png_write_image(writer.png, rows.data());
    png_write_end(writer.png, nullptr);
    return true;
}

std::uint32_t bigEndian32(const char* bytes) {
    // The bytes are read as unsigned so that values above 127 are not sign-extended. The bytes 0,
    // 0, 1, 2 give 258.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

} // namespace

// A 300-byte entry announcing a 1 GB text chunk made libpng allocate and clear a gigabyte
// for every read.
bool pngChunksFit(const QByteArray& png) {
    static constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
    if (!png.startsWith(QByteArray::fromRawData(Signature, 8))) return false;
    qsizetype at = 8;
    // A chunk takes 12 bytes besides its data: length, type and checksum. With 300 bytes in all
    // and a chunk starting at 33, at most 255 data bytes are accepted.
    while (png.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(png.constData() + at);
        if (length > std::uint32_t(png.size() - at - 12)) return false;
        // Only reaching the end chunk counts as success, so a truncated file is refused.
        if (png.mid(at + 4, 4) == "IEND") return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

int thumbnailPixels(ThumbnailFlavour flavour) {
    return flavour == ThumbnailFlavour::Large ? 256 : 128;
}

// Returns the picture only when the stamp matches and neither side exceeds `maxSide`. The
// original's dimensions are optional and stay unset when they are absent or unusable.
std::optional<CachedThumbnail> readThumbnailData(const QByteArray& png, const ThumbnailStamp& stamp,
                                                 int maxSide) {
    if (!pngChunksFit(png)) return std::nullopt;
    QBuffer buffer;
    buffer.setData(png);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer, "png");
    // size() reports the dimensions before any rotation, so a transformed picture could fail the
    // size comparison below.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // The size comes from the header, so an oversized picture is refused before its pixels are
    // decoded.
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.size() != size) return std::nullopt;
    // The text chunks may follow the pixels, so they are checked once all is read.
    if (image.text(UriKey).toUtf8() != stamp.uri) return std::nullopt;
    // A missing or malformed time becomes nullopt and so counts as a mismatch.
    if (number(image.text(MTimeKey)) != stamp.mtime) return std::nullopt;
    const QString sizeText = image.text(SizeKey);
    // The size is checked only when both sides know it. An entry without one passes, but one with
    // unreadable text does not.
    if (!sizeText.isEmpty() && stamp.size >= 0 && number(sizeText) != stamp.size)
        return std::nullopt;
    CachedThumbnail cached{std::move(image), {}};
    const std::optional<qint64> w = number(cached.image.text(WidthKey));
    const std::optional<qint64> h = number(cached.image.text(HeightKey));
    // Both dimensions must be present, positive and small enough for the int fields of QSize.
    if (w && h && *w > 0 && *h > 0 && *w <= INT_MAX && *h <= INT_MAX)
        cached.original = QSize(int(*w), int(*h));
    return cached;
}

QByteArray thumbnailPng(const QImage& image, const ThumbnailStamp& stamp, QSize original) {
    if (image.isNull()) return {};
    const bool alpha = image.hasAlphaChannel();
    // Both formats hold 8 bits per channel in the byte order libpng expects, matching the header
    // that writePng() sets.
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::vector<std::pair<QByteArray, QByteArray>> pairs = {
        {UriKey, stamp.uri}, {MTimeKey, QByteArray::number(stamp.mtime)}};
    if (stamp.size >= 0) pairs.emplace_back(SizeKey, QByteArray::number(stamp.size));
    if (!original.isEmpty()) {
        pairs.emplace_back(WidthKey, QByteArray::number(original.width()));
        pairs.emplace_back(HeightKey, QByteArray::number(original.height()));
    }
    pairs.emplace_back(SoftwareKey, Software);
    // The png_text records point into `pairs`, which therefore must not change or go away until
    // the PNG is written.
    std::vector<png_text> texts(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = pairs[i].first.data();
        texts[i].text = pairs[i].second.data();
        texts[i].text_length = std::size_t(pairs[i].second.size());
    }
    // libpng wants one pointer per row, not const, though it only reads them when writing.
    // constScanLine() avoids detaching the image, and `pixels` must outlive the pointers.
    std::vector<png_bytep> rows(std::size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(pixels.constScanLine(y));
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    // This covers a failure of either creation call, as `info` stays null when `png` is null.
    if (!writer.info) return {};
    QByteArray out;
    if (!writePng(writer, out, pixels, alpha, texts, rows)) return {};
    return out;
}

// The cleaned root has no trailing slash, which the prefix comparison in isInside() relies on.
ThumbnailCache::ThumbnailCache(QString root) : mRoot(QDir::cleanPath(std::move(root))) {}

QString ThumbnailCache::defaultRoot() {
    // On this platform the generic cache folder is $XDG_CACHE_HOME, else ~/.cache.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/thumbnails");
}

QByteArray ThumbnailCache::fileUri(const QString& absolutePath) {
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(absolutePath));
    QByteArray uri("file://");
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUriSafe(c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += QByteArray::number(c >> 4, 16).toUpper();
            uri += QByteArray::number(c & 0xF, 16).toUpper();
        }
    }
    return uri;
}

// MD5 serves here as a naming scheme shared with other programs: 32 hexadecimal digits and the
// extension.
QString ThumbnailCache::entryName(const QByteArray& uri) {
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString ThumbnailCache::entryPath(const QString& file, ThumbnailFlavour flavour) const {
    return mRoot + '/' + folderName(flavour) + '/' +
           entryName(fileUri(QFileInfo(file).absoluteFilePath()));
}

QString ThumbnailCache::failurePath(const QString& file) const {
    return mRoot + '/' + FailFolder + '/' + entryName(fileUri(QFileInfo(file).absoluteFilePath()));
}

bool ThumbnailCache::isInside(const QString& file) const {
    const auto under = [](const QString& path, const QString& folder) {
        // The added slash keeps a sibling such as "thumbnails2" from counting as inside
        // "thumbnails".
        return !folder.isEmpty() && path.startsWith(folder + '/');
    };
    const QFileInfo info(file);
    if (under(QDir::cleanPath(info.absoluteFilePath()), mRoot)) return true;
    // The resolved paths catch a file that reaches the cache through a symbolic link. Either is
    // empty when its path does not exist, and then nothing matches.
    const QString canonicalRoot = QFileInfo(mRoot).canonicalFilePath();
    const QString canonicalFile = info.canonicalFilePath();
    return !canonicalFile.isEmpty() && under(canonicalFile, canonicalRoot);
}

std::optional<ThumbnailStamp> ThumbnailCache::stampOf(const QString& file) const {
    const QFileInfo info(file);
    // Folders and missing files get no stamp, nor do files inside the cache, which would otherwise
    // gain thumbnails of thumbnails.
    if (!info.isFile() || isInside(file)) return std::nullopt;
    return ThumbnailStamp{fileUri(info.absoluteFilePath()),
                          info.lastModified().toSecsSinceEpoch(), info.size()};
}

namespace {

std::optional<CachedThumbnail> readEntry(const QString& path, const ThumbnailStamp& stamp,
                                         int maxSide) {
    QFile entry(path);
    // The size is checked first, and the read below is capped as well, in case the file grows in
    // between.
    if (!entry.open(QIODevice::ReadOnly) || entry.size() > MaxEntryBytes) return std::nullopt;
    return readThumbnailData(entry.read(MaxEntryBytes), stamp, maxSide);
}

// Makes `folder` and the folders above it up to and including `root`, each 0700.
bool makeFolders(const QString& root, const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    if (!QFileInfo(root).isDir()) {
        // The folders above the root are made with default permissions; only the root and those
        // below it are restricted to the owner.
        if (!QDir().mkpath(QFileInfo(root).absolutePath())) return false;
        // When mkdir() fails, the folder is looked for again, since another program may have just
        // made it. The loop below does the same.
        if (!QDir().mkdir(root, OwnerFolder) && !QFileInfo(root).isDir()) return false;
    }
    QString path = root;
    for (const QString& part : QDir(root).relativeFilePath(folder).split('/', Qt::SkipEmptyParts)) {
        path += '/' + part;
        if (!QFileInfo(path).isDir() && !QDir().mkdir(path, OwnerFolder) && !QFileInfo(path).isDir())
            return false;
    }
    return true;
}

} // namespace

std::optional<CachedThumbnail> ThumbnailCache::read(const QString& file,
                                                    ThumbnailFlavour flavour) const {
    const std::optional<ThumbnailStamp> stamp = stampOf(file);
    if (!stamp) return std::nullopt;
    return readEntry(entryPath(file, flavour), *stamp, thumbnailPixels(flavour));
}

bool ThumbnailCache::store(const QString& folder, const QString& target,
                           const QByteArray& bytes) const {
    if (bytes.isEmpty() || !makeFolders(mRoot, folder)) return false;
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system.
    QTemporaryFile temporary(folder + QStringLiteral("/.slidora-XXXXXX.png"));
    if (!temporary.open()) return false;
    temporary.setPermissions(OwnerOnly);
    // The flush brings out write errors such as a full disk before the file can replace a good
    // entry.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) return false;
    temporary.close();
    // rename() replaces a stale entry in one step; on failure the temporary file goes.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    // The temporary name is gone after the rename, so there is nothing left to remove. The earlier
    // returns leave removal on, which deletes the unfinished file.
    temporary.setAutoRemove(false);
    return true;
}

bool ThumbnailCache::write(const QString& file, ThumbnailFlavour flavour, const QImage& thumbnail,
                           QSize original) const {
    const std::optional<ThumbnailStamp> stamp = stampOf(file);
    const int side = thumbnailPixels(flavour);
    // Larger pictures are refused because read() applies the same limit and would never return
    // them.
    if (!stamp || thumbnail.isNull() || thumbnail.width() > side || thumbnail.height() > side)
        return false;
    return store(mRoot + '/' + folderName(flavour), entryPath(file, flavour),
                 thumbnailPng(thumbnail, *stamp, original));
}

bool ThumbnailCache::hasFailure(const QString& file) const {
    const std::optional<ThumbnailStamp> stamp = stampOf(file);
    // The limit of 1 accepts only a one-pixel entry. Once the file's time or size changes the
    // stamp no longer matches, so an old failure stops counting.
    return stamp && readEntry(failurePath(file), *stamp, 1).has_value();
}

bool ThumbnailCache::writeFailure(const QString& file) const {
    const std::optional<ThumbnailStamp> stamp = stampOf(file);
    if (!stamp) return false;
    // The standard's failure entry: a 1 × 1 picture with the usual stamp.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return store(mRoot + '/' + FailFolder, failurePath(file), thumbnailPng(dot, *stamp));
}

} // namespace slidora
