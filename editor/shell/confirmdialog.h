#pragma once
// The editor's one question and message window. Callers set the two text lines and the
// options, beep where they must, and read the result of ask(). Tests install an answerer so
// no modal loop runs; the window's sizes and buttons are still laid out as for a real showing.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace slidora {

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { No = 1, Cancel = 2, Yes = 4 };

    explicit ConfirmDialog(QWidget* parent = nullptr);

    QLabel* messageLabel;
    QLabel* detailLabel;
    QPushButton* yesButton;
    QPushButton* noButton;
    QPushButton* cancelButton;

    /// OK-only message: "&No" reads "&OK", "&Yes" is hidden. Clears offerCancel when shown.
    bool informationMode = false;
    /// Shows "&Cancel".
    bool offerCancel = true;
    /// The button that Enter presses: No, except where a question says otherwise for itself
    /// (the save question defaults to Yes, so Enter never discards work). Back to No after
    /// every question.
    int defaultAnswer = No;

    /// Lays the window out for the current options, shows it modally and returns
    /// No (1), Cancel (2, also the title-bar button) or Yes (4).
    int ask();

    /// Shows a message with `caption` ("Information" or "Error"), then sets the caption back
    /// to "Confirm".
    void showMessage(const QString& caption, const QString& text);

    /// Arranges buttons and width for the options and the screen's resolution. A message
    /// longer than the window makes it wider (up to the screen's width) and then taller, its
    /// lines wrapped, so that it is always shown whole.
    void prepareForShow(bool largeFonts);
    static bool screenHasLargeFonts();

    /// Test seam: when set, ask() returns the answerer's result instead of running a modal
    /// loop. The answerer sees the prepared window.
    using Answerer = std::function<int(ConfirmDialog&)>;
    static void setAnswerer(Answerer answerer);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static Answerer& answerer();
    void placeLabelsAtTheirSmallest();
    int widthForText(int smallestWidth) const;
    /// Places the labels for a window `windowWidth` wide (grown from `smallestWidth`);
    /// returns the buttons' top.
    int placeLabels(int windowWidth, int smallestWidth);
};

/// Asks "File already exists, overwrite older file?" (Yes and No, with a beep): Yes, No (the
/// caller asks for another name) or Cancel (the title-bar button: the command ends).
int askToOverwrite();

/// The editor's single confirmation window (created with the main window).
ConfirmDialog* confirmBox();
void setConfirmBox(ConfirmDialog* box);

} // namespace slidora
