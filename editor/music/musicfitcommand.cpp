/*
 * Measures how long the music's tracks play, works out slide delays to match, and writes them to
 * the document. The timeline inputs come from the document's records and motions, and from the
 * length of any sound a slide holds for. Both early exits come before the first edit, so they
 * leave the document as it was. The text handed back gives the new lengths or the reason for
 * stopping.
 */
#include "editor/music/musicfitcommand.h"

#include "editor/document/showdocument.h"
#include "platform/media/sounddecoder.h"
#include "slideshow/playback/mediaplayersound.h"
#include "slideshow/soundtrack/musicfit.h"
#include "slideshow/soundtrack/showsoundtrack.h"

#include <QObject>

namespace slidora {

namespace {

// One decimal is kept: 12340 ms reads as "12.3 s".
QString seconds(std::int64_t ms) { return QString::number(ms / 1000.0, 'f', 1) + " s"; }

/// The length of slide `i`'s sound when it holds for it (the fit keeps those slides' time).
std::int64_t heldSoundMs(const ShowDocument& document, int i) {
    const TSlideRecord& record = document.slide(i);
    if (record.UseAudioTime == 0) return 0;
    const std::filesystem::path sound = usableSound(record.AudioFile.view());
    SoundDecoder decoder;
    // A sound that is missing or cannot be opened counts as 0, like a slide that does not wait for
    // its sound.
    return !sound.empty() && decoder.openFile(sound).ok ? decoder.lengthMs() : 0;
}

} // namespace

QString fitShowToMusic(ShowDocument& document, const ShowMusic& music) {
    const std::int64_t musicMs = musicLengthMs(playableTracks(music).tracks);
    if (musicMs <= 0) return QObject::tr("No track can be played: nothing to fit the show to.");
    if (document.slideCount() == 0) return QObject::tr("The show has no slides to fit.");
    const auto inputs = timelineInputs(document.records(), document.showMotion(),
                                       document.slides().motions(),
                                       [&](int i) { return heldSoundMs(document, i); });
    const MusicFit fit = fitToMusic(inputs, musicMs);
    {
        ShowDocument::Step step(document, QObject::tr("Fit Show to Music"));
        for (int i = 0; i < document.slideCount(); ++i) {
            const int delay = fit.delaySeconds[std::size_t(i)];
            // Slides that already have the right delay are left out, so the step holds real
            // changes only.
            if (delay == document.slide(i).DelaySeconds) continue;
            TSlideRecord record = document.slide(i);
            record.DelaySeconds = std::uint8_t(delay);
            document.replace(i, record, document.tile(i));
        }
    }
    const QString lengths = QObject::tr("The show now lasts %1; the music %2.")
                                .arg(seconds(fit.lengthMs), seconds(musicMs));
    return fit.fits ? lengths
                    : lengths + " " + QObject::tr("Each slide stays 1 to 255 seconds, so the show "
                                                  "cannot end with the music.");
}

} // namespace slidora
