/*
 * Edits one slide's own transition and pan-and-zoom against the show's. load fills the controls, a
 * change in them runs followChoices, and edited reads them back into a SlideMotion where a part
 * left on the show's choice stays unset. shownMotion merges that with the show's motion, so the
 * picker and the preview follow what would apply to the slide. load comes first, since edited
 * compares with the values it kept.
 */
#include "editor/motion/motiongroup.h"

#include "editor/motion/framepicker.h"
#include "editor/motion/motionchoices.h"
#include "editor/motion/motionpreview.h"
#include "slideshow/render/fileslidesource.h"
#include "slideshow/timeline/timeline.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace slidora {

namespace {
/// The picker's picture is decoded no larger than this.
constexpr QSize PickerPicture(480, 360);
} // namespace

MotionGroup::MotionGroup(QWidget* parent) : QGroupBox("Motion", parent) {
    setObjectName("motionGroup");
    transitionBox = new QComboBox(this);
    transitionBox->setObjectName("slideTransitionBox");
    // This item has to stay in row 0, where load renames and selects it by index; elsewhere it is
    // known by its data, ShowsChoice.
    transitionBox->addItem("Show's", ShowsChoice);
    addTransitionKinds(*transitionBox);
    transitionTimeBox = new QDoubleSpinBox(this);
    transitionTimeBox->setObjectName("slideTransitionTimeBox");
    transitionTimeBox->setRange(MinTransitionMs / 1000.0, MaxTransitionMs / 1000.0);
    transitionTimeBox->setSingleStep(0.1);
    transitionTimeBox->setDecimals(1);
    transitionTimeBox->setSuffix(" s");
    panZoomBox = new QComboBox(this);
    panZoomBox->setObjectName("slidePanZoomBox");
    panZoomBox->addItem("Show's", ShowsChoice);
    for (PanZoomMode mode : {PanZoomMode::Off, PanZoomMode::Auto, PanZoomMode::Frames})
        panZoomBox->addItem(panZoomText(mode), int(mode));
    framePicker = new FramePicker(this);
    preview = new MotionPreview(this);

    auto* transitionRow = new QHBoxLayout;
    transitionRow->addWidget(transitionBox, 1);
    transitionRow->addWidget(transitionTimeBox);
    auto* form = new QFormLayout;
    form->addRow("Tra&nsition:", transitionRow);
    form->addRow("Pan and &zoom:", panZoomBox);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addLayout(form);
    previewColumn->addWidget(new QLabel("Preview:", this));
    previewColumn->addWidget(preview, 0, Qt::AlignLeft);
    previewColumn->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(previewColumn);
    layout->addWidget(framePicker, 1);

    // Connected only after the boxes are filled and the picker and preview exist: the first item
    // added to a box becomes current and emits, and followChoices uses all of these widgets.
    const auto changed = [this] { followChoices(); };
    connect(transitionBox, &QComboBox::currentIndexChanged, this, changed);
    connect(transitionTimeBox, &QDoubleSpinBox::valueChanged, this, changed);
    connect(panZoomBox, &QComboBox::currentIndexChanged, this, changed);
    connect(framePicker, &FramePicker::framesChanged, this, [this] {
        // The dragged frames are copied here so that they outlast a switch to another mode and
        // back.
        mOwnFrames.start = framePicker->startFrame();
        mOwnFrames.end = framePicker->endFrame();
        followChoices();
    });
}

void MotionGroup::load(const ShowMotion& show, const SlideMotion& own, const QString& picture,
                       const QString& before, int position) {
    mShow = show;
    mLoaded = own;
    mPosition = position;
    transitionBox->setItemText(0, "Show's (" + transitionSummary(show.transition) + ")");
    panZoomBox->setItemText(0, "Show's (" + panZoomText(show.panZoom) + ")");
    // Without the blockers, each value set below would run followChoices on half-loaded controls;
    // the single call at the end does it once everything is in place.
    const QSignalBlocker blockKinds(transitionBox), blockTime(transitionTimeBox), blockPan(panZoomBox);
    if (own.transition)
        chooseKind(*transitionBox, own.transition->kind);
    else
        transitionBox->setCurrentIndex(0);
    // A slide without its own transition shows the show's time, so choosing a kind of its own
    // starts from that time.
    transitionTimeBox->setValue(own.transition.value_or(show.transition).durationMs / 1000.0);
    panZoomBox->setCurrentIndex(own.panZoom ? panZoomBox->findData(int(own.panZoom->mode)) : 0);
    // Frames to start from: the slide's own, else the automatic path it would take here.
    mOwnFrames = own.panZoom && own.panZoom->mode == PanZoomMode::Frames
                     ? *own.panZoom
                     : Timeline::automaticPath(position);
    // The picker gets a small decoded copy together with the full size, in whose pixels the frames
    // are worked out.
    FileSlideSource source({picture}, {});
    const SlidePicture decoded = source.picture(0, PickerPicture, PictureFit::Contain);
    framePicker->setPicture(decoded.image, decoded.fullSize);
    preview->setPictures(before, picture);
    followChoices();
}

SlideMotion MotionGroup::edited() const {
    SlideMotion motion;
    if (transitionBox->currentData().toInt() != ShowsChoice) {
        // Rounded, not cut off, because a decimal number of seconds may lie just under the whole
        // millisecond in binary.
        Transition own{chosenKind(*transitionBox),
                       clampTransitionMs(int(std::lround(transitionTimeBox->value() * 1000)))};
        // A time shown with one decimal does not change a stored time the user left alone.
        const Transition loaded = mLoaded.transition.value_or(mShow.transition);
        // Compared in tenths of a second: a stored 1234 ms shows as 1.2 and reads back as 1200,
        // both round to 12, so 1234 is kept; 1.3 gives 13 and is stored as 1300. For a slide
        // without its own transition the show's time is the one kept.
        if (std::lround(loaded.durationMs / 100.0) == std::lround(own.durationMs / 100.0))
            own.durationMs = loaded.durationMs;
        motion.transition = own;
    }
    const int pan = panZoomBox->currentData().toInt();
    if (pan != ShowsChoice) {
        PanZoom own{static_cast<PanZoomMode>(pan), {}, {}};
        // Only this mode takes the dragged frames along; Off and Automatic are returned with
        // default ones.
        if (own.mode == PanZoomMode::Frames) {
            own.start = mOwnFrames.start;
            own.end = mOwnFrames.end;
        }
        motion.panZoom = own;
    }
    return motion;
}

ResolvedMotion MotionGroup::shownMotion() const { return resolveMotion(mShow, edited()); }

void MotionGroup::followChoices() {
    const bool ownTransition = transitionBox->currentData().toInt() != ShowsChoice;
    // The time can be changed only for a transition of the slide's own that is not a cut; the
    // show's time is just displayed.
    transitionTimeBox->setEnabled(ownTransition && chosenKind(*transitionBox) != TransitionKind::Cut);
    ResolvedMotion shown = shownMotion();
    const bool ownFrames = shown.panZoom.mode == PanZoomMode::Frames;
    framePicker->setEnabled(ownFrames);
    framePicker->setFramesShown(shown.panZoom.mode != PanZoomMode::Off);
    // Outside the frames mode the picker shows the automatic path for this position, disabled so
    // that it cannot be dragged. In automatic mode the same path also goes to the preview, whose
    // two-slide timeline does not know mPosition.
    const PanZoom path = ownFrames ? mOwnFrames : Timeline::automaticPath(mPosition);
    {
        // framesChanged leads back into this method, so the picker is kept silent while it is
        // being set.
        const QSignalBlocker block(framePicker);
        framePicker->setFrames(path.start, path.end);
    }
    // The preview moves as the slide will at its place in the show.
    if (shown.panZoom.mode == PanZoomMode::Auto) shown.panZoom = path;
    // Restarts the preview's round, so during a drag it begins again with each change.
    preview->setMotion(shown);
}

} // namespace slidora
