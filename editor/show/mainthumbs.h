#pragma once
// The slide thumbnails of the editor's main window: its hidden photo control Photo1 and the
// thumbnail state beside it, made on first use as children of the window (so they live as
// long as it), and MakeSlideThumb and the show loader's tile drawing on its show.
// User-interface thread only.

namespace slidora {

class Photo;
class SlideThumbs;
class TMainFormslidora;
enum class TileOutcome;

/// The window's hidden photo control (object name "Photo1"), for thumbnails and printing.
Photo& mainPhoto(TMainFormslidora& main);

/// The window's thumbnail state: PhotoBusy, ScratchBitmap, ScreenBitsPerPixel.
SlideThumbs& mainSlideThumbs(TMainFormslidora& main);

/// Makes the tile of the slide at `position` of the window's show (see
/// SlideThumbs::MakeSlideThumb): may turn it blank, or remove it when it cannot be decoded.
void MakeSlideThumb(TMainFormslidora& main, int position);

/// The tile drawing a show being opened uses for each slide; the slide is always kept.
TileOutcome drawSlideThumb(TMainFormslidora& main, int position);

} // namespace slidora
