#pragma once
// The "Print Slidora" window: the size of the pictures, the journal form, and what else goes
// on every page. Created once at start-up; its choices last while the editor runs and are
// never stored in the settings.

#include "editor/printing/printlayout.h"
#include "editor/printing/sheetprinter.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace slidora {

class PrintShowDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int FooterMaxLength = 128;

    explicit PrintShowDialog(QWidget* parent = nullptr);

    QRadioButton* smallSizeButton;
    QRadioButton* mediumSizeButton;
    QRadioButton* largeSizeButton;
    QCheckBox* journalFormatBox;
    QCheckBox* commentsBox; ///< enabled only while journalFormatBox is checked
    QCheckBox* frameNumbersBox;
    QCheckBox* headerBox;
    QCheckBox* footerBox;
    QLineEdit* footerEdit;
    QPushButton* printButton;
    QPushButton* cancelButton;
    /// Small drawings of the six layouts, indexed by layout number − 1; one is visible.
    std::array<QLabel*, 6> sketches{};

    /// The layout the controls choose.
    PrintLayout layout() const;
    /// The choices as print options (the show's name and the time are the caller's).
    SheetOptions options() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateForChoice();
};

/// A small drawing of `layout` on a Letter page, as the printer would lay it out.
QPixmap layoutSketch(PrintLayout layout);

} // namespace slidora
