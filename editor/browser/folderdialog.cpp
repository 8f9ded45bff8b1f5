#include "editor/browser/folderdialog.h"

#include "editor/listing/imagefilelist.h"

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

QString FolderDialog::filterText() { return "All Files (" + imageFileMask() + ")"; }

FolderDialog::FolderDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FolderDialog");
    setWindowTitle("Select Images");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);

    filePanel = new QFileDialog(this);
    // A dialog made with Qt::Widget still becomes a window of its own (QDialog adds
    // Qt::Dialog to an empty window type); only changing the flags afterwards makes it a
    // child, so window managers see one window, with the browser inside it.
    filePanel->setWindowFlags(Qt::Widget);
    filePanel->setObjectName("filePanel");
    filePanel->setOption(QFileDialog::DontUseNativeDialog);
    filePanel->setOption(QFileDialog::HideNameFilterDetails);
    filePanel->setFileMode(QFileDialog::ExistingFile);
    filePanel->setAcceptMode(QFileDialog::AcceptOpen);
    filePanel->setViewMode(QFileDialog::List);
    // The description is shown as the filter's text; the patterns after it do the matching.
    QStringList patterns;
    for (const QString& p : imageFilePatterns()) patterns << anyCasePattern(p);
    filePanel->setNameFilter(filterText() + " (" + patterns.join(u' ') + ")");
    filePanel->setLabelText(QFileDialog::Reject, "Cancel");
    filePanel->setLabelText(QFileDialog::Accept, "&Select");
    hidePanelExtras();

    directoryLabel = new QLabel("Directory:", this);
    directoryEdit = new QLineEdit(this);
    directoryEdit->setObjectName("directoryEdit");
    directoryEdit->setReadOnly(true);
    directoryLabel->setBuddy(directoryEdit);
    selectButton = new QPushButton("&Select", this);
    selectButton->setObjectName("selectButton");
    selectButton->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(filePanel, 0, 0, 1, 3);
    layout->addWidget(directoryLabel, 1, 0);
    layout->addWidget(directoryEdit, 1, 1);
    layout->addWidget(selectButton, 1, 2);
    layout->setColumnStretch(1, 1);
    resize(600, 420);

    connect(filePanel, &QFileDialog::directoryEntered, this,
            &FolderDialog::panelFolderChanged);
    connect(filePanel, &QFileDialog::finished, this, &FolderDialog::panelFinished);
    connect(selectButton, &QPushButton::clicked, this, &FolderDialog::selectShownFolder);
}

void FolderDialog::hidePanelExtras() {
    // The panel's own open button and file-name box are not used here: a file is picked by
    // a double click, a folder by "&Select" below the panel.
    if (auto* buttons = filePanel->findChild<QDialogButtonBox*>("buttonBox"))
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open)) open->hide();
    for (const char* name : {"fileNameEdit", "fileNameLabel"})
        if (auto* w = filePanel->findChild<QWidget*>(name)) w->hide();
}

void FolderDialog::prepare(const QString& initialFolder) {
    mFileName.clear();
    mPicked = false;
    filePanel->selectFile(QString());
    filePanel->setDirectory(initialFolder);
    panelFolderChanged(filePanel->directory().absolutePath());
    setResult(0);
}

bool FolderDialog::execute() {
    mPicked = false;
    filePanel->show();
    exec();
    return mPicked;
}

void FolderDialog::panelFinished(int result) {
    // Accepting or rejecting hides the panel like a window; it stays part of this one.
    filePanel->show();
    hidePanelExtras();
    if (result == QDialog::Accepted) {
        const QStringList files = filePanel->selectedFiles();
        if (files.isEmpty()) return;
        mFileName = files.front();
        mPicked = true;
        done(QDialog::Rejected); // a picked file is not the "&Select" ending
        return;
    }
    reject();
}

void FolderDialog::panelFolderChanged(const QString& folder) {
    directoryEdit->setText(folder.trimmed().left(MaxFolderLength).trimmed());
}

void FolderDialog::selectShownFolder() {
    if (mFolderBox) mFolderBox->setText(directoryEdit->text());
    accept();
}

} // namespace slidora
