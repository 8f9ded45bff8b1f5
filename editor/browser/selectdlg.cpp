#include "editor/browser/selectdlg.h"

#include "editor/browser/imagefilelist.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace slidora {

namespace {

constexpr int MaxFolderLength = 255;

/// "*.bmp" as "*.[bB][mM][pP]": the panel's own filter matching follows the file system's
/// letter case, and picture files made on other systems often carry upper-case extensions.
QString anyCasePattern(const QString& pattern) {
    QString result;
    for (const QChar c : pattern) {
        if (c.isLetter()) result += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        else result += c;
    }
    return result;
}

} // namespace

QString TselectDlg::filterText() { return "All Files (" + imageFileMask() + ")"; }

TselectDlg::TselectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TselectDlg");
    setWindowTitle("Select Images");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);

    FormOpenDialog1 = new QFileDialog(this, Qt::Widget);
    FormOpenDialog1->setObjectName("FormOpenDialog1");
    FormOpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    FormOpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
    FormOpenDialog1->setFileMode(QFileDialog::ExistingFile);
    FormOpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    FormOpenDialog1->setViewMode(QFileDialog::List);
    // The description is shown as the filter's text; the patterns after it do the matching.
    QStringList patterns;
    for (const QString& p : imageFilePatterns()) patterns << anyCasePattern(p);
    FormOpenDialog1->setNameFilter(filterText() + " (" + patterns.join(u' ') + ")");
    FormOpenDialog1->setLabelText(QFileDialog::Reject, "Cancel");
    FormOpenDialog1->setLabelText(QFileDialog::Accept, "&Select");
    hidePanelExtras();

    Label1 = new QLabel("Directory:", this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    Label1->setBuddy(Edit1);
    OKBtn = new QPushButton("&Select", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(FormOpenDialog1, 0, 0, 1, 3);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(Edit1, 1, 1);
    layout->addWidget(OKBtn, 1, 2);
    layout->setColumnStretch(1, 1);
    resize(600, 420);

    connect(FormOpenDialog1, &QFileDialog::directoryEntered, this,
            &TselectDlg::FormOpenDialog1FolderChange);
    connect(FormOpenDialog1, &QFileDialog::finished, this, &TselectDlg::panelFinished);
    connect(OKBtn, &QPushButton::clicked, this, &TselectDlg::OKBtnClick);
}

void TselectDlg::hidePanelExtras() {
    // The panel's own open button and file-name box are not used here: a file is picked by
    // a double click, a folder by "&Select" below the panel.
    if (auto* buttons = FormOpenDialog1->findChild<QDialogButtonBox*>("buttonBox"))
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open)) open->hide();
    for (const char* name : {"fileNameEdit", "fileNameLabel"})
        if (auto* w = FormOpenDialog1->findChild<QWidget*>(name)) w->hide();
}

void TselectDlg::prepare(const QString& initialFolder) {
    mFileName.clear();
    mPicked = false;
    FormOpenDialog1->selectFile(QString());
    FormOpenDialog1->setDirectory(initialFolder);
    FormOpenDialog1FolderChange(FormOpenDialog1->directory().absolutePath());
    setResult(0);
}

bool TselectDlg::execute() {
    mPicked = false;
    FormOpenDialog1->show();
    exec();
    return mPicked;
}

void TselectDlg::panelFinished(int result) {
    // Accepting or rejecting hides the panel like a window; it stays part of this one.
    FormOpenDialog1->show();
    hidePanelExtras();
    if (result == QDialog::Accepted) {
        const QStringList files = FormOpenDialog1->selectedFiles();
        if (files.isEmpty()) return;
        mFileName = files.front();
        mPicked = true;
        done(QDialog::Rejected); // a picked file is not the "&Select" ending
        return;
    }
    reject();
}

void TselectDlg::FormOpenDialog1FolderChange(const QString& folder) {
    Edit1->setText(folder.trimmed().left(MaxFolderLength).trimmed());
}

void TselectDlg::OKBtnClick() {
    if (mFolderBox) mFolderBox->setText(Edit1->text());
    accept();
}

} // namespace slidora
