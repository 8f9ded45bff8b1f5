#pragma once
// The editor's windows, created once at start-up in a fixed order and kept until exit.
// editor/editorwindows.cpp creates and destroys them; the windows look each other up here.

namespace slidora {

class MainWindow;
class ShowFileCommands;
class SlidePropertiesDialog;
class ConfirmDialog;
class ExportDialog;
class FindImageDialog;
class FolderDialog;
class AboutDialog;
class PreferencesDialog;
class ViewerWindow;
class PreviewWindow;
class PrintShowDialog;
class SettingsStore;

struct EditorWindows {
    MainWindow* mainWindow = nullptr;
    ShowFileCommands* showCommands = nullptr; ///< owned by the main window
    SlidePropertiesDialog* slidePropertiesDialog = nullptr;
    ConfirmDialog* confirmDialog = nullptr;
    ExportDialog* exportDialog = nullptr;
    FindImageDialog* findImageDialog = nullptr;
    FolderDialog* folderDialog = nullptr;
    AboutDialog* aboutDialog = nullptr;
    PreferencesDialog* preferencesDialog = nullptr;
    ViewerWindow* viewerWindow = nullptr;
    PreviewWindow* previewWindow = nullptr;
    PrintShowDialog* printShowDialog = nullptr;
};

/// The windows of this editor; empty until createEditorWindows ran.
inline EditorWindows& editorWindows() {
    static EditorWindows windows;
    return windows;
}

/// Creates every window in start-up order and sets the application title.
void createEditorWindows(SettingsStore& store);

/// Deletes the windows in reverse order.
void destroyEditorWindows();

} // namespace slidora
