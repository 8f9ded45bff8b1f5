/*
 * Finds the picture and sound file of each slide, measures the sounds that hold their slides, and
 * builds the timeline from those lengths. The lists stay parallel to the show's records, so index
 * i means the same slide in all of them.
 */
#include "cli/showtiming.h"

#include "editor/show/showpaths.h"
#include "platform/media/sounddecoder.h"
#include "slideshow/text/recordtext.h"

#include <QFile>
#include <QFileInfo>

namespace slidora::cli {

namespace {

/// A stored name holding a NUL names no file (and Qt would complain of it on the terminal).
QString foundFile(const QString& documentFolder, std::string_view stored) {
    if (stored.empty() || stored.find('\0') != std::string_view::npos) return {};
    return findShowFile(documentFolder, recordPath(stored).trimmed());
}

std::filesystem::path fsPath(const QString& file) {
    return file.isEmpty() ? std::filesystem::path() : std::filesystem::path(QFile::encodeName(file).toStdString());
}

// 0 stands both for no file and for a file that cannot be opened.
std::int64_t soundLengthMs(const std::filesystem::path& file) {
    if (file.empty()) return 0;
    SoundDecoder decoder;
    if (!decoder.openFile(file).ok) return 0;
    return decoder.lengthMs();
}

} // namespace

ShowTiming showTiming(const ShowDocumentRead& show, const std::filesystem::path& documentPath,
                      int speed) {
    const QString folder =
        QFileInfo(QFile::decodeName(documentPath.string().c_str())).absolutePath() + '/';
    ShowTiming timing;
    std::vector<std::int64_t> sounds;
    // Each pass adds exactly one entry to every list, empty or 0 where there is nothing; skipping
    // one would shift all later slides.
    for (const TSlideRecord& record : show.records) {
        timing.pictures.push_back(record.isBlank() ? QString() : foundFile(folder, record.ImageFile.view()));
        timing.sounds.push_back(fsPath(foundFile(folder, record.AudioFile.view())));
        // Only a slide that holds for its sound needs its length.
        sounds.push_back(record.UseAudioTime ? soundLengthMs(timing.sounds.back()) : 0);
    }
    // The lengths are looked up by slide index, so `sounds` must be complete by now.
    const auto inputs = timelineInputs(show.records, show.extension.show, show.extension.slides,
                                       [&](int i) { return sounds[std::size_t(i)]; });
    timing.timeline = Timeline(inputs, {.speed = speed});
    return timing;
}

// Expects ms of 0 or more. For 12050 the rest is 50; adding 1000 keeps its leading zero, giving
// "050", then "05" and so "12.05".
std::string secondsText(std::int64_t ms) {
    std::string text = std::to_string(ms / 1000);
    const std::int64_t rest = ms % 1000;
    if (rest != 0) {
        std::string fraction = std::to_string(1000 + rest).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

} // namespace slidora::cli
