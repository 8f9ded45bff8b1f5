#pragma once
// The desktop's shared thumbnail cache (the freedesktop.org thumbnail managing standard):
// PNG files under $XDG_CACHE_HOME/thumbnails/normal (128 px) and large (256 px), named by
// the MD5 of the picture's file URI and stamped with Thumb::URI, Thumb::MTime and
// Thumb::Size text chunks, so file managers, image viewers and this editor share them.
// Pictures that fail to decode are recorded under fail/slidora-VERSION/.
//
// Threads: every call is safe from any thread at once (no state but the folder). Writes go
// to a temporary file in the target folder that is renamed into place, so a reader never
// sees half a thumbnail; files are 0600 and the folders made here 0700.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace slidora {

enum class ThumbnailFlavour {
    Normal, ///< at most 128 × 128, folder "normal"
    Large,  ///< at most 256 × 256, folder "large"
};

/// The longest side of a thumbnail of `flavour`.
int thumbnailPixels(ThumbnailFlavour flavour);

/// What identifies the picture a thumbnail was made from.
struct ThumbnailStamp {
    QByteArray uri;      ///< its file URI
    qint64 mtime = 0;    ///< its modification time in whole seconds since the epoch
    qint64 size = -1;    ///< its size in bytes (-1: not checked)
};

struct CachedThumbnail {
    QImage image;
    QSize original; ///< the picture's size when the entry says it (Thumb::Image::*), else empty
};

/// True when `png` has the PNG signature and every chunk up to IEND lies within it. The
/// reader takes nothing else: libpng believes a chunk's length and allocates it first.
bool pngChunksFit(const QByteArray& png);

/// The thumbnail in `png` when it was made from the picture `stamp` names: its Thumb::URI
/// and Thumb::MTime match (and Thumb::Size, when present), and it decodes to a picture no
/// larger than `maxSide` on either side (checked before the pixels are decoded). Pure.
std::optional<CachedThumbnail> readThumbnailData(const QByteArray& png, const ThumbnailStamp& stamp,
                                                 int maxSide);

/// A PNG of `image` with the text chunks of `stamp` (uncompressed tEXt, which every reader
/// of the standard accepts) and, when given, the picture's size. Empty on failure.
QByteArray thumbnailPng(const QImage& image, const ThumbnailStamp& stamp, QSize original = {});

class ThumbnailCache {
public:
    /// `root` is the thumbnails folder itself ($XDG_CACHE_HOME/thumbnails).
    explicit ThumbnailCache(QString root);

    /// $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails (the test folder in Qt's
    /// standard-paths test mode).
    static QString defaultRoot();

    /// The file URI of an absolute path as the standard's reference code writes it:
    /// "file://" and the path's bytes, with all but letters, digits and !$&'()*+,-./:=@_~
    /// percent-encoded in upper-case hex.
    static QByteArray fileUri(const QString& absolutePath);
    /// The entry's file name: the lower-case hex MD5 of the URI, then ".png".
    static QString entryName(const QByteArray& uri);

    QString root() const { return mRoot; }
    QString entryPath(const QString& file, ThumbnailFlavour flavour) const;
    QString failurePath(const QString& file) const;
    /// True for files inside the cache's own folder: those are never given thumbnails.
    bool isInside(const QString& file) const;

    /// The fresh entry of `file`; none when missing, stale, damaged or for a file inside.
    std::optional<CachedThumbnail> read(const QString& file, ThumbnailFlavour flavour) const;
    /// Stores `thumbnail` (fitted to the flavour's box by the caller) for `file`, replacing a
    /// stale entry. False when the file is inside the cache or the write failed.
    bool write(const QString& file, ThumbnailFlavour flavour, const QImage& thumbnail,
               QSize original = {}) const;

    /// Whether a failure of this program to decode `file`, as it is now, is recorded.
    bool hasFailure(const QString& file) const;
    bool writeFailure(const QString& file) const;

private:
    std::optional<ThumbnailStamp> stampOf(const QString& file) const;
    bool store(const QString& folder, const QString& target, const QByteArray& bytes) const;

    QString mRoot;
};

} // namespace slidora
