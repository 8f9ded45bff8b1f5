#pragma once
// File > "Sa&ve Stand-alone Slidora...": asks for the bundle's file (".exe" added to a name
// without an extension, the overwrite question), shows the settings window, then builds the
// bundle with the main window disabled and the build's progress in its status label. The
// build itself is runStandaloneBuild(), which slidora-cli runs too.

#include "editor/standalone/bundlewriter.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class QLabel;

namespace slidora {

struct EditorSession;
class EditorSettings;
class ExportDialog;
class ShowDocument;

/// What the export works with: the show, the folder choices kept in the settings, the
/// session's stop flag, and the label that shows the build's progress.
struct ExportSources {
    const ShowDocument& document;
    EditorSettings& settings;
    EditorSession& session;
    QLabel& status;
};

/// The target file dialog, behind a seam tests answer.
class ExportFileDialog {
public:
    virtual ~ExportFileDialog() = default;
    /// The chosen file, or an empty string when the dialog was cancelled.
    virtual QString chooseTarget(QWidget* parent, const QString& startFolder,
                                 const QString& fileName) = 0;
};

/// The desktop's save dialog, filtered to stand-alone shows.
class QtExportFileDialog : public ExportFileDialog {
public:
    QString chooseTarget(QWidget* parent, const QString& startFolder,
                         const QString& fileName) override;
};

class StandaloneExportCommand : public QObject {
    Q_OBJECT
public:
    /// Emitted with every text the status label shows during a build.
    Q_SIGNAL void statusShown(const QString& text);

    /// The status label's window is disabled while the show is built.
    StandaloneExportCommand(ExportSources sources, ExportDialog& settings, ExportFileDialog& files,
                            QObject* parent = nullptr);

    /// Test seams: how the settings window is answered (default: shown modally, true for
    /// Save), where the build works (default: the system's temporary folder) and how the
    /// bundle is written (default: the build's own writer).
    std::function<bool(ExportDialog&)> confirmSettings;
    QString temporaryBase;
    BundleWriter bundleWriter;

    /// The menu command.
    void run();

private:
    QString chooseTarget();
    void build(const QString& target);
    void setStatus(const QString& text);
    void showMessage(const QString& caption, const QString& line1, const QString& line2);

    /// The window disabled while the show is built.
    QWidget& window() const;

    ExportSources mSources;
    ExportDialog& mSettings;
    ExportFileDialog& mFiles;
};

/// Runs the command with the editor's settings window and the desktop's file dialog.
void runStandaloneExport(ExportSources sources, ExportDialog& settings);

} // namespace slidora
