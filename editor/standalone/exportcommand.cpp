/*
 * Takes an export from the choice of a target file to the closing message, all on the calling
 * thread. run() asks for the target, fills and shows the settings window, and only then lets
 * build() gather a request from the document, the dialog and the optional test values. Progress
 * comes back through setStatus(), which borrows the status label and gets its old text back at the
 * end. Giving up before build() leaves the session flag, the label and the stored folder
 * untouched.
 */
#include "editor/standalone/exportcommand.h"

#include "editor/document/showdocument.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/disabledwindow.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/show/countertext.h"
#include "editor/show/showpaths.h"
#include "editor/standalone/exportdialog.h"
#include "editor/standalone/portableruntime.h"
#include "editor/standalone/standalonebuild.h"
#include "platform/busycursor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>

#include <vector>

namespace slidora {

namespace {

constexpr int MaxPathLength = 255;

// encodeName() yields the bytes Qt itself uses for file names, so a name with accents means the
// same file to std::filesystem.
std::filesystem::path toFsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromStd(const std::string& text) { return QString::fromUtf8(text.c_str()); }


} // namespace

QString QtExportFileDialog::chooseTarget(QWidget* parent, const QString& startFolder,
                                         const QString& fileName) {
    // The overwrite question is the editor's own, and the extension rule too.
    return QFileDialog::getSaveFileName(parent, "Save Stand-alone Slidora",
                                        QDir(startFolder).filePath(fileName),
                                        "Tolvane Stand-alone Slidora (*.exe)", nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

StandaloneExportCommand::StandaloneExportCommand(ExportSources sources, ExportDialog& settings,
                                                 ExportFileDialog& files, QObject* parent)
    : QObject(parent), mSources(sources), mSettings(settings), mFiles(files) {}

// QWidget::window() returns the label itself when it has no parent, so the dereference never meets
// null.
QWidget& StandaloneExportCommand::window() const {
    return *mSources.status.window();
}

void StandaloneExportCommand::run() {
    const QString target = chooseTarget();
    if (target.isEmpty()) return;
    // Filled in before the question, because the settings window displays these values while the
    // user decides.
    mSettings.setSummary(target, summarizeShow(mSources.document.records()));
    const bool confirmed = confirmSettings ? confirmSettings(mSettings)
                                           : mSettings.exec() == QDialog::Accepted;
    if (!confirmed) return;
    build(target);
}

// Loops until there is a usable name or the user gives up; an empty result means the command ends
// without a message.
QString StandaloneExportCommand::chooseTarget() {
    for (;;) {
        const QString chosen =
            mFiles.chooseTarget(&window(), mSources.settings.value().slideFolder, "show.exe");
        // A show without slides ends the command just as a cancelled dialog does.
        if (chosen.isEmpty() || mSources.document.slideCount() == 0)
            return {};
        // The cut comes before the extension test, so a path of 300 characters that has no
        // extension left after the cut becomes 255 + 4 = 259 long.
        QString target = chosen.left(MaxPathLength);
        if (fileExtensionOf(target).isEmpty()) target += ".exe";
        // Tested on the completed name: typing "show" beside an existing show.exe must still raise
        // the question, which the file dialog could not know.
        if (!QFileInfo::exists(target)) return target;
        const int answer = askToOverwrite();
        if (answer == ConfirmDialog::Yes) return target;
        // Closing the question with the title-bar button abandons the command; No asks again.
        if (answer != ConfirmDialog::No) return {};
    }
}

void StandaloneExportCommand::build(const QString& target) {
    // Paints at once, since the build then keeps this thread busy and queued paint events would
    // wait.
    window().repaint();
    mSources.session.stopRequested = true; // ends a running wait of the viewer
    const QString savedStatus = mSources.status.text();
    StandaloneBuildResult result;
    {
        // The block limits the busy cursor and the disabled window to the build, so that both are
        // over before a message box asks for input.
        BusyCursor busy;
        DisabledWindow disabled(window());
        StandaloneBuildRequest request;
        const auto records = mSources.document.records();
        request.slides.assign(records.begin(), records.end());
        request.extension = mSources.document.extension();
        request.target = toFsPath(target);
        request.dataFolder = toFsPath(mSettings.dataFolder());
        // Left out when empty, so the request keeps its own default.
        if (!temporaryBase.isEmpty()) request.temporaryBase = toFsPath(temporaryBase);
        request.quality = mSettings.quality();
        request.bundleWriter = bundleWriter;
        if (mSettings.portable()) {
            const PortableRuntime runtime = portableRuntimeFor(
                request.dataFolder, toFsPath(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
            if (runtime.ok()) request.runtimeFiles = runtime.files;
            else result.message = "A portable show cannot be made: " + runtime.error;
        }
        // A message already set means the player's libraries could not be collected, and no build
        // is started.
        if (result.message.empty()) {
            result = runStandaloneBuild(request, [this](const std::string& text) {
                setStatus(fromStd(text));
            });
        }
        // Reached after success and failure alike.
        setStatus(savedStatus + QString(34, ' '));
    }
    if (!result.ok) {
        showMessage("Error", "Stand-alone Slidora could not be created.", fromStd(result.message));
        return;
    }
    const auto [line1, line2] = createdMessage(result);
    showMessage("Information", fromStd(line1), fromStd(line2));
    // Remembered only after a successful build; chooseTarget() starts from the stored folder next
    // time.
    mSources.settings.setSlideFolder(folderPart(target));
}

// Uses repaint() rather than update(), because the label must change while the build still
// occupies this thread.
void StandaloneExportCommand::setStatus(const QString& text) {
    setCounterText(mSources.status, text);
    mSources.status.repaint();
    emit statusShown(text);
}

void StandaloneExportCommand::showMessage(const QString& caption, const QString& line1,
                                          const QString& line2) {
    ConfirmDialog& box = *confirmBox();
    QApplication::beep();
    box.setWindowTitle(caption);
    box.messageLabel->setText(line1);
    box.detailLabel->setText(line2);
    box.informationMode = true;
    box.ask();
    // The box outlives this call, so the caption is put back for its next use as a question.
    box.setWindowTitle("Confirm");
}

void runStandaloneExport(ExportSources sources, ExportDialog& settings) {
    // Static, so it outlives the command, which keeps only a reference to it.
    static QtExportFileDialog files;
    StandaloneExportCommand command(sources, settings, files); // lives for this command only
    command.run();
}

} // namespace slidora
