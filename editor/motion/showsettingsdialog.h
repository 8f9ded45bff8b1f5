#pragma once
// The "Show Settings" dialog (File ▸ Show Se&ttings...). Its Motion page holds the show's
// default transition, its time, and the default pan-and-zoom, used by every slide that has no
// choice of its own (the image properties dialog's Motion group); its Music page the show's
// music (editor/music/musicpage.h). Created once and reused; "OK" makes one undoable edit of
// the document, and only when something changed. "Fit Show to Music" is an undoable step of
// its own, made at once (Cancel does not take it back; Undo does).
//
// User-interface thread only.

#include "model/motion.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTabWidget;

namespace slidora {

class MusicPage;
class ShowDocument;

class ShowSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShowSettingsDialog(ShowDocument& document, QWidget* parent = nullptr);

    /// Loads the document's settings, shows the dialog modally and writes them back on "OK".
    /// True when the dialog was confirmed.
    bool openForShow();

    QTabWidget* pages;                 ///< "Motion", "Music"
    MusicPage* musicPage;
    QComboBox* transitionBox;          ///< "&Transition:"
    QDoubleSpinBox* transitionTimeBox; ///< "T&ime:", 0.2 to 5 seconds; off for a cut
    QComboBox* panZoomBox;             ///< "&Pan and zoom:", off or automatic
    QPushButton* okButton;
    QPushButton* cancelButton;

    /// The settings as the dialog shows them.
    ShowMotion shownMotion() const;
    void showMotion(const ShowMotion& motion);

private:
    void followKind();
    QWidget* createMotionPage();
    void fitShowToShownMusic();

    ShowDocument& mDocument;
};

} // namespace slidora
