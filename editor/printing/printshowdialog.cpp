/*
 * Gathers the choices for a contact sheet and previews them with thumbnails laid out by the same
 * functions as the printed pages. The constructor builds the controls and draws the six sketches
 * once, stacked in one spot. After that, a change of size or journal form only switches which
 * sketch is visible. The widgets are the sole store of the choices: layout() and options() read
 * them afresh on each call, so they can also be asked after the window has closed. Nothing is
 * printed from here.
 */
#include "editor/printing/printshowdialog.h"

#include "editor/shell/help.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace slidora {

namespace {

// The sketches are drawn from the same arithmetic as the printed pages, on a Letter page at a
// resolution that makes them thumbnail-sized.
constexpr int SketchDpi = 12;

// Letter is 8.5 by 11 inches, so at 12 dots per inch the page is 17 × 12 ÷ 2 = 102 pixels wide and
// 11 × 12 = 132 high. Writing the width as 17/2 keeps it in integers. The offsets stay 0, which
// makes the printable area the whole page.
PageMetrics sketchPage() {
    PageMetrics page;
    page.pageWidth = page.printableWidth = 17 * SketchDpi / 2;
    page.pageHeight = page.printableHeight = 11 * SketchDpi;
    page.dpiX = page.dpiY = SketchDpi;
    return page;
}

// One sketch pixel stands for 1440 / 12 = 120 twips. Sizes are raised to at least 1 because a
// rectangle of zero width or height would paint nothing.
QRect sketchRect(int leftTwips, int topTwips, const PictureSize& size) {
    return {twipsToPixels(leftTwips, SketchDpi), twipsToPixels(topTwips, SketchDpi),
            std::max(1, twipsToPixels(size.width, SketchDpi)),
            std::max(1, twipsToPixels(size.height, SketchDpi))};
}

} // namespace

QPixmap layoutSketch(PrintLayout layout) {
    const PageMetrics page = sketchPage();
    const WorkingArea area = sheetWorkingArea(page);
    const LayoutGrid grid = layoutGrid(layout, area);
    QPixmap pixmap(page.pageWidth, page.pageHeight);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel outline extends one pixel past the rectangle's width and height, so the
    // rectangle is shrunk by 1 to keep the right and bottom edges inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    for (const SheetCell& cell : sheetCells(grid, 0)) {
        // A landscape picture in every cell, the usual photograph.
        const PictureSize size = fitPictureInCell(4, 3, grid.cellWidth, grid.cellHeight);
        const int left = pictureLeft(layout, grid, area, cell.left, size.width);
        painter.fillRect(sketchRect(left, cell.top, size), QColor(0x5a, 0x7d, 0xb0));
        // The plain layouts report a count of 0, so the loop below draws nothing for them and
        // needs no test for the journal form.
        const JournalLines lines = journalLines(layout, page, cell.top, size.height);
        painter.setPen(Qt::darkGray);
        for (int k = 1; k <= lines.count; ++k)
            painter.drawLine(lines.left, lines.lineY(k), lines.right - 2, lines.lineY(k));
    }
    return pixmap;
}

PrintShowDialog::PrintShowDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintShowDialog");
    setWindowTitle("Print Slidora");

    auto* sizeGroup = new QGroupBox(this);
    smallSizeButton = new QRadioButton("Sm&all Size", sizeGroup);
    mediumSizeButton = new QRadioButton("M&edium Size", sizeGroup);
    largeSizeButton = new QRadioButton("La&rge Size", sizeGroup);
    // Checked before the signals are connected, because updateForChoice() needs the check boxes
    // and sketches that are created further down.
    smallSizeButton->setChecked(true);
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    sizeLayout->addWidget(smallSizeButton);
    sizeLayout->addWidget(mediumSizeButton);
    sizeLayout->addWidget(largeSizeButton);

    journalFormatBox = new QCheckBox("&Journal Format", this);
    commentsBox = new QCheckBox("Co&mments", this);
    frameNumbersBox = new QCheckBox("Frame &Numbers", this);
    headerBox = new QCheckBox("&Date && Filename in Header", this);
    footerBox = new QCheckBox("C&ustom Footer:", this);
    footerEdit = new QLineEdit(this);
    footerEdit->setMaxLength(FooterMaxLength);
    footerEdit->setAccessibleName("Custom footer text"); // its check box is no label
    printButton = new QPushButton("&Print", this);
    cancelButton = new QPushButton("Cancel", this);
    printButton->setDefault(true);

    auto* sketchFrame = new QWidget(this);
    auto* sketchLayout = new QGridLayout(sketchFrame);
    sketchLayout->setContentsMargins(0, 0, 0, 0);
    // Index i holds layout number i + 1, the mapping updateForChoice() reverses. The labels share
    // grid cell (0, 0) and their pixmaps have equal size, so switching sketches does not shift the
    // window.
    for (int i = 0; i < 6; ++i) {
        sketches[std::size_t(i)] = new QLabel(sketchFrame);
        sketches[std::size_t(i)]->setPixmap(layoutSketch(PrintLayout(i + 1)));
        sketchLayout->addWidget(sketches[std::size_t(i)], 0, 0, Qt::AlignCenter);
    }

    auto* choices = new QVBoxLayout;
    choices->addWidget(sizeGroup);
    choices->addWidget(journalFormatBox);
    choices->addWidget(commentsBox);
    choices->addWidget(frameNumbersBox);
    choices->addWidget(headerBox);
    choices->addWidget(footerBox);
    choices->addWidget(footerEdit);
    auto* top = new QHBoxLayout;
    top->addLayout(choices);
    top->addWidget(sketchFrame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // A change of size toggles two radio buttons, the one left and the one chosen, so the slot
    // runs twice; the last run sees the final choice.
    for (QRadioButton* b : {smallSizeButton, mediumSizeButton, largeSizeButton})
        connect(b, &QRadioButton::toggled, this, &PrintShowDialog::updateForChoice);
    connect(journalFormatBox, &QCheckBox::toggled, this, &PrintShowDialog::updateForChoice);
    connect(printButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial state by hand, since no toggle has reached the slot yet.
    updateForChoice();
}

// Small is the fallback when neither of the other sizes is checked. Medium with the journal form
// gives size 2, hence MediumJournal, number 5.
PrintLayout PrintShowDialog::layout() const {
    const int size = mediumSizeButton->isChecked() ? 2 : (largeSizeButton->isChecked() ? 3 : 1);
    return printLayoutFor(size, journalFormatBox->isChecked());
}

// The footer text is copied even when the footer is off; the footer flag alone decides whether it
// is printed.
SheetOptions PrintShowDialog::options() const {
    SheetOptions o;
    o.layout = layout();
    // A tick left on Comments while the journal form is off prints nothing.
    o.comments = journalFormatBox->isChecked() && commentsBox->isChecked();
    o.frameNumbers = frameNumbersBox->isChecked();
    o.header = headerBox->isChecked();
    o.footer = footerBox->isChecked();
    o.footerText = footerEdit->text();
    return o;
}

void PrintShowDialog::updateForChoice() {
    // Comments keeps its tick while disabled, so turning the journal form back on restores it.
    commentsBox->setEnabled(journalFormatBox->isChecked());
    const int shown = int(layout()) - 1;
    for (int i = 0; i < 6; ++i)
        sketches[std::size_t(i)]->setVisible(i == shown);
}

void PrintShowDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(HelpTopicPrint);
        return;
    }
    // Other keys must reach QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

} // namespace slidora
