#include "editor/shell/editorwindows.h"

#include "editor/browser/imagebrowser.h"
#include "editor/browser/selectdlg.h"
#include "editor/browser/showgrid.h"
#include "editor/browser/srchform.h"
#include "editor/browser/textdlg.h"
#include "editor/printing/printdlg.h"
#include "editor/shell/aboutbox.h"
#include "editor/shell/confirmbox.h"
#include "editor/shell/mainform.h"
#include "editor/shell/preffrm.h"
#include "editor/show/slideclipboard.h"
#include "editor/standalone/saveexedlg.h"
#include "editor/viewer/previewfrm.h"
#include "editor/viewer/showfrm.h"

#include <QAction>
#include <QApplication>

namespace slidora {

void createEditorWindows(SettingsStore& store) {
    EditorWindows& w = editorWindows();
    w.MainForm = new TMainFormslidora(store);
    // Dialogs are owned by the main window so they centre on it and close with it.
    w.textdlg = new Ttextdlg(w.MainForm);
    w.confirmfrm = new Tconfirmfrm(w.MainForm);
    setConfirmBox(w.confirmfrm);
    w.saveexedlg = new Tsaveexedlg(w.MainForm);
    w.srchform = new Tsrchform(w.MainForm);
    w.SelectDlg = new TselectDlg(w.MainForm);
    w.AboutBox = new TAboutBox(w.MainForm);
    w.prefFrm = new TprefFrm(w.MainForm);
    w.showFrm = new TshowFrm(w.MainForm);
    w.previewfrm = new Tpreviewfrm(w.MainForm);
    w.printdlg = new Tprintdlg(w.MainForm);

    // The image list, the show grid and the slide clipboard; owned by the main window.
    auto* browser = new ImageBrowser(*w.MainForm, {w.srchform, w.SelectDlg, w.previewfrm});
    auto* grid = new ShowGridEditor(*w.MainForm);
    new SlideClipboardCommands(*w.MainForm, *grid);
    grid->previewImage = [browser](const QString& path) { browser->PreviewImage(path); };
    TMainFormslidora* main = w.MainForm;
    QObject::connect(main->Image1, &QAction::triggered, browser, [main, browser, grid] {
        if (main->focusTarget() == FocusTarget::ImageList) browser->previewActiveRow();
        else if (main->focusTarget() == FocusTarget::ShowGrid) grid->OvcTable2DoubleClick();
    });
}

void destroyEditorWindows() {
    EditorWindows& w = editorWindows();
    setConfirmBox(nullptr);
    delete w.MainForm; // owns every dialog
    w = EditorWindows{};
}

} // namespace slidora
