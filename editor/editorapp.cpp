#include "editor/editorapp.h"

#include "desktop/applicationicon.h"
#include "editor/editor.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace slidora {

int runEditor(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TolvaneImaging");
    QApplication::setApplicationName("Slidora");
    QApplication::setWindowIcon(applicationIcon());
    // The desktop entry's name: lets docks match the windows (Wayland app id) to the menu entry.
    QGuiApplication::setDesktopFileName("com.tolvane.Slidora");
    QApplication::setQuitOnLastWindowClosed(false);

    // Names are made absolute against the folder the editor was started in: the running
    // editor, and this one once it enters the image folder, work in other folders.
    QStringList parameters;
    for (const QString& arg : QApplication::arguments().mid(1))
        parameters << (arg.trimmed().isEmpty() ? arg : QFileInfo(arg).absoluteFilePath());

    // A running editor takes our parameters; this process then ends without a window.
    SingleInstanceStart instance = SingleInstance::start(parameters);
    if (instance.handedOff) return 0;
    if (!instance.error.isEmpty())
        std::fprintf(stderr, "slidora: %s\n", qUtf8Printable(instance.error));

    IniSettingsStore store;
    Editor editor(store);
    editor.window().show();
    editor.processCommandLine(parameters);
    if (SingleInstance* receiver = instance.receiver.get()) {
        QObject::connect(receiver, &SingleInstance::raiseRequested, &editor.window(),
                         [&editor] { editor.raiseWindow(); });
        QObject::connect(receiver, &SingleInstance::nameReceived, &editor.window(),
                         [&editor](const QByteArray& name) { editor.receiveHandOff(name); });
    }
    const int rc = QApplication::exec();
    instance.receiver.reset();
    return rc;
}

} // namespace slidora
