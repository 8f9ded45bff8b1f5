#include "editor/editorapp.h"

#include "editor/shell/editorwindows.h"
#include "editor/shell/mainform.h"
#include "platform/settingsstore.h"

#include <QApplication>

namespace slidora {

int runEditor(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TolvaneImaging");
    QApplication::setApplicationName("Slidora");
    QApplication::setQuitOnLastWindowClosed(false);

    IniSettingsStore store;
    createEditorWindows(store);
    TMainFormslidora* main = editorWindows().MainForm;
    main->show();
    const int rc = QApplication::exec();
    destroyEditorWindows();
    return rc;
}

} // namespace slidora
