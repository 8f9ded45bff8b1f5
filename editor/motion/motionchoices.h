#pragma once
// The names the editor shows for transitions and pan-and-zoom, and the combo boxes that offer
// them, shared by the Show Settings dialog and the image properties dialog's Motion group.

#include "model/motion.h"

#include <QString>

class QComboBox;

namespace slidora {

/// "Cut", "Crossfade", "Fade through black", ... "Random".
QString transitionText(TransitionKind kind);
/// "Off", "Automatic", "Start and end frames".
QString panZoomText(PanZoomMode mode);
/// "Crossfade, 1.5 s" (a cut has no time).
QString transitionSummary(const Transition& transition);

/// Adds every transition kind to `box`, each with its stored number as data.
void addTransitionKinds(QComboBox& box);
/// The kind `box` shows (its current item's data); Cut when it shows none.
TransitionKind chosenKind(const QComboBox& box);
/// Selects `kind` in `box`.
void chooseKind(QComboBox& box, TransitionKind kind);

} // namespace slidora
