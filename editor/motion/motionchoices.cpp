/*
 * Gives transition kinds and pan-and-zoom modes their shown texts and ties combo box items to
 * kinds. Each item added here carries its kind's number as data, and chosenKind and chooseKind go
 * by that number, not by row, so a box may hold another item before the kinds.
 */
#include "editor/motion/motionchoices.h"

#include <QComboBox>

namespace slidora {

QString transitionText(TransitionKind kind) {
    switch (kind) {
    case TransitionKind::Cut: return QStringLiteral("Cut");
    case TransitionKind::Crossfade: return QStringLiteral("Crossfade");
    case TransitionKind::FadeThroughBlack: return QStringLiteral("Fade through black");
    case TransitionKind::FadeThroughWhite: return QStringLiteral("Fade through white");
    case TransitionKind::WipeLeft: return QStringLiteral("Wipe left");
    case TransitionKind::WipeRight: return QStringLiteral("Wipe right");
    case TransitionKind::WipeUp: return QStringLiteral("Wipe up");
    case TransitionKind::WipeDown: return QStringLiteral("Wipe down");
    case TransitionKind::PushLeft: return QStringLiteral("Push left");
    case TransitionKind::PushRight: return QStringLiteral("Push right");
    case TransitionKind::PushUp: return QStringLiteral("Push up");
    case TransitionKind::PushDown: return QStringLiteral("Push down");
    case TransitionKind::Iris: return QStringLiteral("Iris");
    case TransitionKind::Zoom: return QStringLiteral("Zoom");
    case TransitionKind::Random: return QStringLiteral("Random");
    }
    // Reached only by a number outside the kinds above; with no default case, a compiler can warn
    // when a new kind lacks a text.
    return QStringLiteral("Cut");
}

QString panZoomText(PanZoomMode mode) {
    switch (mode) {
    case PanZoomMode::Off: return QStringLiteral("Off");
    case PanZoomMode::Auto: return QStringLiteral("Automatic");
    case PanZoomMode::Frames: return QStringLiteral("Start and end frames");
    }
    return QStringLiteral("Off");
}

QString transitionSummary(const Transition& transition) {
    if (transition.isCut()) return transitionText(transition.kind);
    // Three significant digits without trailing zeros: 1500 ms reads "1.5 s", 2000 ms "2 s" and
    // 1234 ms "1.23 s".
    return QStringLiteral("%1, %2 s")
        .arg(transitionText(transition.kind))
        .arg(QString::number(transition.durationMs / 1000.0, 'g', 3));
}

void addTransitionKinds(QComboBox& box) {
    // Relies on the kinds being numbered from 0 without gaps; a number without a kind would be
    // listed as another "Cut".
    for (int k = 0; k < TransitionKindCount; ++k)
        box.addItem(transitionText(static_cast<TransitionKind>(k)), k);
}

TransitionKind chosenKind(const QComboBox& box) {
    const QVariant data = box.currentData();
    // A box without a current item gives invalid data, and an extra item may carry a negative
    // number; both count as Cut.
    return data.isValid() && data.toInt() >= 0 ? static_cast<TransitionKind>(data.toInt())
                                               : TransitionKind::Cut;
}

void chooseKind(QComboBox& box, TransitionKind kind) {
    // findData gives -1 for a kind the box lacks, which then selects the first row.
    box.setCurrentIndex(std::max(0, box.findData(int(kind))));
}

} // namespace slidora
