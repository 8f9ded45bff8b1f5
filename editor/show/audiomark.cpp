/*
 * Builds a small loudspeaker picture from rows of letters and paints it on slide tiles. colourOf()
 * maps each letter to a colour, buildMark() fills the image once, and drawAudioMark() copies from
 * that shared image.
 */
#include "editor/show/audiomark.h"

#include <QPainter>

#include <array>
#include <string_view>

namespace slidora {

namespace {

// One letter per pixel; each names a colour of the 16-colour palette.
constexpr std::array<std::string_view, AudioMarkSize> MarkRows = {
    "..kkkkkkkkkk......",
    "..k........kk.....",
    "..k........ksk....",
    "..k........kssk...",
    "..k........kkkkk..",
    "..k............kg.",
    "..k......k.....kg.",
    "..k.....kk..b..kg.",
    "..k.kkkkbk.b.b.kg.",
    "..k.kssbbk.b.b.kg.",
    "..k.kssbbk.b.b.kg.",
    "..k.kkkkbk.b.b.kg.",
    "..k.....kk..b..kg.",
    "..k......k.....kg.",
    "..k............kg.",
    "..kkkkkkkkkkkkkkg.",
    "...gggggggggggggg.",
    "..................",
};

QRgb colourOf(char letter) {
    switch (letter) {
    case 'k': return qRgb(0, 0, 0);       // black
    case 'g': return qRgb(128, 128, 128); // grey
    case 's': return qRgb(192, 192, 192); // silver
    case 'b': return qRgb(0, 0, 128);     // navy
    // The dots of the map end up here, as would a letter without a case.
    default: return qRgb(255, 255, 255);  // white ground
    }
}

QImage buildMark() {
    QImage mark(AudioMarkSize, AudioMarkSize, QImage::Format_RGB32);
    // Indexing is unchecked, so each row must keep AudioMarkSize letters.
    for (int y = 0; y < AudioMarkSize; ++y)
        for (int x = 0; x < AudioMarkSize; ++x) mark.setPixel(x, y, colourOf(MarkRows[y][x]));
    return mark;
}

} // namespace

const QImage& audioMarkPicture() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QImage mark = buildMark();
    return mark;
}

void drawAudioMark(QPainter& tilePainter) {
    // Seventeen of the eighteen rows are copied; the one left out is all ground.
    tilePainter.drawImage(QPoint(0, 33), audioMarkPicture(), QRect(0, 0, 18, 17));
}

} // namespace slidora
