#pragma once
// The audio mark of slide tiles: an 18 × 18 picture in the 16 standard colours of a page
// with a loudspeaker on a white ground, drawn from a pixel map in code.

#include <QImage>

class QPainter;

namespace slidora {

constexpr int AudioMarkSize = 18;

/// The 18 × 18 picture (RGB32, only colours of the 16-colour VGA palette). Built once.
const QImage& audioMarkPicture();

/// Copies rows 0..16 and columns 0..17 of the picture to (0, 33)–(18, 50) of a tile.
void drawAudioMark(QPainter& tilePainter);

} // namespace slidora
