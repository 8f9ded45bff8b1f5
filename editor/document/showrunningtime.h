#pragma once
// How long the show runs once through at the viewer's normal speed: each slide's delay, or
// its sound's length when it holds for a longer sound. Follows the document, so whatever
// shows it is told on every change.
//
// Widget-free, user-interface thread only. Sound lengths are measured once per file and kept
// until the file changes on disk.

#include "slideshow/timeline/timeline.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>

namespace slidora {

class ShowDocument;
struct TSlideRecord;

class ShowRunningTime : public QObject {
    Q_OBJECT
public:
    /// The length of a sound file in milliseconds; 0 when it cannot be read.
    using SoundLength = std::function<qint64(const std::filesystem::path&)>;

    /// Follows `document`, which must outlive this object; sounds are measured by `measure`
    /// (by default decoded as the viewer's media player opens them).
    explicit ShowRunningTime(const ShowDocument& document, SoundLength measure = decodedLength,
                             QObject* parent = nullptr);

    qint64 ms() const { return mMs; }

    static qint64 decodedLength(const std::filesystem::path& file);

signals:
    void changed(qint64 ms);

private:
    void recompute();
    qint64 heldSoundMs(const TSlideRecord& record);

    struct MeasuredSound {
        QDateTime modified;
        qint64 ms = 0;
    };

    const ShowDocument& mDocument;
    SoundLength mMeasure;
    QHash<QString, MeasuredSound> mSounds;
    qint64 mMs = 0;
};

/// "Running time: M:SS" (H:MM:SS from an hour on), to the nearest second.
QString runningTimeText(qint64 ms);

} // namespace slidora
