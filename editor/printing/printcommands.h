#pragma once
// The File menu's print commands: the show as contact sheets through the print dialog, and
// the image under the keyboard focus on a page of its own. Both print on the main window's
// printer after the system's printer dialog; the busy cursor is shown while pages are drawn
// and the main window is usable again on every way out, also when the printer fails.

#include <QObject>

#include <functional>

class QItemSelectionModel;
class QPrinter;

namespace slidora {

class FocusTargets;
class FolderListing;
class PrintShowDialog;
class ShowDocument;
class TileTable;

/// Where the print commands find what to print: the show, and the image under the focus.
struct PrintSources {
    const ShowDocument& document;
    const FolderListing& listing;
    const FocusTargets& focus;
    const TileTable& list;
    const TileTable& grid;
    const QItemSelectionModel& gridSelection;
};

class PrintCommands : public QObject {
    Q_OBJECT
public:
    /// Everything given must outlive this object. The sources' window is disabled while a
    /// show prints.
    PrintCommands(PrintSources sources, QPrinter& printer, PrintShowDialog& dialog,
                  QObject* parent = nullptr);

    /// Shows the printer dialog for `printer`; false when it is cancelled. Tests replace it.
    std::function<bool(QPrinter& printer)> choosePrinter;

    /// Prints the whole show as contact sheets.
    void printShow();
    /// Prints the image under the keyboard focus: the image list's active row, or else the
    /// show grid's active cell.
    void printImage();

    /// The path printImage would print (empty for an empty cell).
    QString focusedImagePath() const;

private:
    void reportFailure(const QString& text, const QString& detail);

    /// The window disabled while a show prints.
    QWidget& window() const;

    PrintSources mSources;
    QPrinter& mPrinter;
    PrintShowDialog& mDialog;
};

} // namespace slidora
