#pragma once
// The "Motion" group of the image properties dialog: how the slide comes in (its own
// transition and time, or the show's) and how it moves (its own pan-and-zoom, or the show's;
// with start and end frames the user drags on the picture), with a live preview of the
// transition into the slide. It edits a copy; the dialog writes it on "OK".
//
// User-interface thread only.

#include "model/motion.h"

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;

namespace slidora {

class FramePicker;
class MotionPreview;

class MotionGroup : public QGroupBox {
    Q_OBJECT
public:
    /// The first item of both boxes: the show's own choice.
    static constexpr int ShowsChoice = -1;

    explicit MotionGroup(QWidget* parent = nullptr);

    /// Shows `own` over the show's `show` for the slide at `position`; `picture` is the slide's
    /// picture file (empty for a blank slide) and `before` the picture of the slide before it,
    /// for the preview. The frame picker shows the slide's own frames (to drag), or the path an
    /// automatic pan-and-zoom takes at this position.
    void load(const ShowMotion& show, const SlideMotion& own, const QString& picture,
              const QString& before, int position);
    /// The slide's choice as the group shows it.
    SlideMotion edited() const;

    QComboBox* transitionBox;          ///< "Tra&nsition:" the show's, or one of its own
    QDoubleSpinBox* transitionTimeBox; ///< its time, 0.2 to 5 s
    QComboBox* panZoomBox;             ///< "Pan and &zoom:" the show's, off, automatic, frames
    FramePicker* framePicker;          ///< the start and end frames, for "Start and end frames"
    MotionPreview* preview;

private:
    void followChoices();
    ResolvedMotion shownMotion() const;

    ShowMotion mShow;
    SlideMotion mLoaded;
    int mPosition = 0;
    PanZoom mOwnFrames; ///< the frames the user drags, kept while another mode is shown
};

} // namespace slidora
