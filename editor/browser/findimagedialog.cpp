#include "editor/browser/findimagedialog.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace slidora {

FindImageDialog::FindImageDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FindImageDialog");
    setWindowTitle("Find Image");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    nameList = new QListWidget(this);
    nameList->setObjectName("nameList");
    nameList->setAccessibleName("Image names");
    nameList->setSelectionMode(QAbstractItemView::SingleSelection);
    nameList->setUniformItemSizes(true);
    // The selection is not shown while the list does not have the focus.
    QPalette palette = nameList->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    nameList->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nameList);
    resize(196, 303);
    // Typing selects the first item that begins with the typed text (the list view's own
    // keyboard search), which changes the selection like a click does.
    connect(nameList, &QListWidget::itemSelectionChanged, this,
            &FindImageDialog::nameListChanged);
}

void FindImageDialog::setNames(const QStringList& names) {
    const QSignalBlocker quiet(nameList);
    nameList->clear();
    nameList->addItems(names);
}

QStringList FindImageDialog::names() const {
    QStringList names;
    for (int i = 0; i < nameList->count(); ++i) names << nameList->item(i)->text();
    return names;
}

void FindImageDialog::nameListChanged() {
    const QList<QListWidgetItem*> selected = nameList->selectedItems();
    if (selected.isEmpty()) return;
    emit nameSelected(selected.front()->text());
}

} // namespace slidora
