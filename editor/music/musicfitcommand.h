#pragma once
// "Fit Show to Music" on the editor's document: one undoable step that gives the slides the
// delays of fitToMusic (slideshow/soundtrack/musicfit.h) for one pass through the tracks.

#include "model/showmusic.h"

#include <QString>

namespace slidora {

class ShowDocument;

/// Applies the fit and says what it did (the show's new length against the music's), or why
/// nothing changed.
QString fitShowToMusic(ShowDocument& document, const ShowMusic& music);

} // namespace slidora
