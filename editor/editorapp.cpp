#include "editor/editorapp.h"

#include "editor/shell/addbyname.h"
#include "editor/shell/editorwindows.h"
#include "editor/shell/mainform.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"

#include <QApplication>

#include <cstdio>

namespace slidora {

int runEditor(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TolvaneImaging");
    QApplication::setApplicationName("Slidora");
    QApplication::setQuitOnLastWindowClosed(false);

    // A running editor takes our parameters; this process then ends without a window.
    SingleInstanceStart instance = SingleInstance::start(QApplication::arguments().mid(1));
    if (instance.handedOff) return 0;
    if (!instance.error.isEmpty())
        std::fprintf(stderr, "slidora: %s\n", qUtf8Printable(instance.error));

    IniSettingsStore store;
    createEditorWindows(store);
    TMainFormslidora* main = editorWindows().MainForm;
    main->show();
    processCommandLine(*main, QApplication::arguments().mid(1));
    if (SingleInstance* receiver = instance.receiver.get()) {
        QObject::connect(receiver, &SingleInstance::raiseRequested, main,
                         &TMainFormslidora::restoreAndRaise);
        QObject::connect(receiver, &SingleInstance::nameReceived, main,
                         &TMainFormslidora::handOffReceived);
    }
    const int rc = QApplication::exec();
    instance.receiver.reset();
    destroyEditorWindows();
    return rc;
}

} // namespace slidora
