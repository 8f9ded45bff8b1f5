// slidora-cli: works on show documents without the editor's windows.
#include "cli/commands.h"

#include <QString>
#include <QtGlobal>

#include <iostream>
#include <string>
#include <vector>

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// Qt warns on every start in a root shell, container or CI job that XDG_RUNTIME_DIR is unset,
// then uses a private folder of its own; that note is not the tool's to print. Every other
// message goes out as Qt would print it.
void dropRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set")) return;
    qtDefaultHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    qtDefaultHandler = qInstallMessageHandler(dropRuntimeDirNotice);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = slidora::cli::runCommandLine(args, std::cout, std::cerr);
    // A full disk or closed pipe must not pass for a complete listing.
    if (!std::cout.flush()) {
        std::cerr << "slidora-cli: cannot write the output\n";
        return slidora::cli::ExitFailure;
    }
    return code;
}
