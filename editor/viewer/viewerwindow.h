#pragma once
// The "Slidora Viewer" window: plays the main window's show in the shared show window (picture,
// caption strip, control bar with the preferences button). Created once at start-up and shown
// on demand; while it is open the main window is hidden or disabled, as the "HIDE EDITOR"
// setting says. Pictures are decoded from the slides' files at the display panel's size, the
// next slide's read ahead on a worker thread (for the frame renderer, at the size its
// transition and pan-and-zoom need, before its transition starts).

#include "slideshow/showwindow/showwindow.h"

#include <QSize>

#include <memory>

namespace slidora {

class EditorSettings;
class Photo;
class ShowDocument;
class PreferencesDialog;
class SlidePrefetcher;
class ViewerSlideSource;

class ViewerWindow : public ShowWindow {
    Q_OBJECT
public:
    /// Delay of the automatic start after the window shows, opened from the play button.
    static constexpr int AutoStartMs = 500;

    /// Plays `document` with the playback settings of `settings`; `editor` is the window hidden
    /// or disabled while the viewer is open. `preferences` is the dialog the preferences button
    /// opens (none: the button does nothing).
    ViewerWindow(const ShowDocument& document, const EditorSettings& settings, QWidget& editor,
                 PreferencesDialog* preferences = nullptr);
    ~ViewerWindow() override;

    Photo* picture; ///< fills displayPanel, or sits centred at its own size

    /// Opens the window on the first slide: from the menu stopped, from the play button
    /// (`autoStart`) playing AutoStartMs after the window shows. Does nothing without slides.
    void openShow(bool autoStart);
    void openPreferences();

    /// The show was edited while the window is open: what was read ahead is dropped and the
    /// current slide is kept within the show and drawn again.
    void showChanged();

    SlidePrefetcher& prefetcher() { return *mPrefetcher; }
    ViewerSlideSource& slideSource() { return *mFrameSource; }

signals:
    /// The viewer closed and the editor's window is back.
    void editorBack();

protected:
    const TSlideRecord& slideRecord(int index) const override;
    void drawDisplayPicture(int index) override;
    void clearDisplayPicture() override;
    bool loops() const override;
    bool wantsControlBar() const override;
    void slideOnScreen(int index) override;
    void displayPanelResized() override;
    void preferencesRequested() override { openPreferences(); }
    void helpRequested() override;
    void setPicturePalette(const QPalette& palette) override;
    SlideSource* frameSource() override;
    ShowMusic showMusic() const override;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class EditorShow;

    void showPicture(const TSlideRecord& slide);

    const ShowDocument& mDocument;
    const EditorSettings& mSettings;
    QWidget& mEditor;
    PreferencesDialog* mPreferences;
    std::unique_ptr<SlidePrefetcher> mPrefetcher;
    std::unique_ptr<ViewerSlideSource> mFrameSource; ///< the renderer's pictures
    QTimer* mRefitTimer;
    bool mAutoStart = false;
    bool mEditorHidden = false;   ///< the main window was hidden (else disabled) on showing
    bool mOpen = false;           ///< shown and not closed since
    QSize mShownPanel;            ///< the panel size the picture on display was decoded for
};

} // namespace slidora
