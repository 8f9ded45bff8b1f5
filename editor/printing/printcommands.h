#pragma once
// The File menu's print commands: the show as contact sheets through the print dialog, and
// the image under the keyboard focus on a page of its own. Both print on the main window's
// printer after the system's printer dialog; the busy cursor is shown while pages are drawn
// and the main window is usable again on every way out, also when the printer fails.

#include <QObject>

#include <functional>

class QPrinter;

namespace slidora {

class MainWindow;
class PrintShowDialog;

class PrintCommands : public QObject {
    Q_OBJECT
public:
    /// Both must outlive this object (it is owned by the main window).
    PrintCommands(MainWindow& main, PrintShowDialog& dialog);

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

    MainWindow& mMain;
    PrintShowDialog& mDialog;
};

} // namespace slidora
