#pragma once
// The editor's windows, created once at start-up in a fixed order and kept until exit.

namespace slidora {

class TMainFormslidora;
class Ttextdlg;
class Tconfirmfrm;
class Tsaveexedlg;
class Tsrchform;
class TselectDlg;
class TAboutBox;
class TprefFrm;
class TshowFrm;
class Tpreviewfrm;
class Tprintdlg;
class SettingsStore;

struct EditorWindows {
    TMainFormslidora* MainForm = nullptr;
    Ttextdlg* textdlg = nullptr;
    Tconfirmfrm* confirmfrm = nullptr;
    Tsaveexedlg* saveexedlg = nullptr;
    Tsrchform* srchform = nullptr;
    TselectDlg* SelectDlg = nullptr;
    TAboutBox* AboutBox = nullptr;
    TprefFrm* prefFrm = nullptr;
    TshowFrm* showFrm = nullptr;
    Tpreviewfrm* previewfrm = nullptr;
    Tprintdlg* printdlg = nullptr;
};

/// The windows of this editor; empty until createEditorWindows ran.
EditorWindows& editorWindows();

/// Creates every window in start-up order and sets the application title.
void createEditorWindows(SettingsStore& store);

/// Deletes the windows in reverse order.
void destroyEditorWindows();

} // namespace slidora
