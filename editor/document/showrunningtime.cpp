/*
 * Keeps the show's running time up to date by rebuilding a timeline from all records whenever the
 * document reports a change it follows. Sound lengths are measured through the function given at
 * construction and remembered, so repeated rebuilds do not measure the same file again. Listeners
 * hear only of a total that differs.
 */
#include "editor/document/showrunningtime.h"

#include "editor/document/showdocument.h"
#include "platform/media/sounddecoder.h"
#include "slideshow/playback/mediaplayersound.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace slidora {

namespace {
/// The speed the viewer starts at, where a slide stays exactly its delay.
constexpr int NormalSpeed = 10;
} // namespace

ShowRunningTime::ShowRunningTime(const ShowDocument& document, SoundLength measure,
                                 QObject* parent)
    : QObject(parent), mDocument(document), mMeasure(std::move(measure)) {
    const auto follow = [this] { recompute(); };
    connect(&document, &ShowDocument::slidesReset, this, follow);
    connect(&document, &ShowDocument::slidesChanged, this, follow);
    connect(&document, &ShowDocument::slideInserted, this, follow);
    connect(&document, &ShowDocument::slideRemoved, this, follow);
    connect(&document, &ShowDocument::slideChanged, this, follow);
    recompute();
}

qint64 ShowRunningTime::decodedLength(const std::filesystem::path& file) {
    SoundDecoder decoder;
    // A file that cannot be opened counts as no sound.
    if (!decoder.openFile(file).ok) return 0;
    return decoder.lengthMs();
}

qint64 ShowRunningTime::heldSoundMs(const TSlideRecord& record) {
    // Only a slide that holds for its sound needs its length; the viewer plays the sound of
    // the stored name when that file exists.
    if (!record.UseAudioTime) return 0;
    const std::filesystem::path file = usableSound(record.AudioFile.view());
    if (file.empty()) return 0;
    const QString name = QFile::decodeName(file.c_str());
    const QDateTime modified = QFileInfo(name).lastModified();
    const auto known = mSounds.constFind(name);
    // The remembered length holds while the file's modification time is the same; a file written
    // anew is measured again and replaces the entry.
    if (known != mSounds.constEnd() && known->modified == modified) return known->ms;
    // A negative length becomes 0, and a 0 is remembered too, so it is not measured again until
    // the file changes.
    const qint64 ms = std::max<qint64>(0, mMeasure(file));
    mSounds.insert(name, {modified, ms});
    return ms;
}

void ShowRunningTime::recompute() {
    const std::span<const TSlideRecord> records = mDocument.records();
    std::vector<TimelineSlideInput> inputs;
    inputs.reserve(records.size());
    for (const TSlideRecord& record : records)
        inputs.push_back({record.DelaySeconds, record.UseAudioTime != 0, heldSoundMs(record), {}});
    const qint64 ms = Timeline(inputs, {.speed = NormalSpeed}).lengthMs();
    if (ms == mMs) return;
    mMs = ms;
    emit changed(ms);
}

QString runningTimeText(qint64 ms) {
    // Rounds to the nearest second before splitting, so 3,599,600 ms becomes 3600 seconds and
    // reads 1:00:00, not 59:60. A total of 65,400 ms reads 1:05.
    const qint64 seconds = (std::max<qint64>(0, ms) + 500) / 1000;
    const qint64 hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    const QString time = hours > 0 ? QString("%1:%2:%3")
                                         .arg(hours)
                                         .arg(minutes, 2, 10, QChar('0'))
                                         .arg(rest, 2, 10, QChar('0'))
                                   : QString("%1:%2").arg(minutes).arg(rest, 2, 10, QChar('0'));
    return "Running time: " + time;
}

} // namespace slidora
