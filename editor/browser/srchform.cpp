#include "editor/browser/srchform.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace slidora {

Tsrchform::Tsrchform(QWidget* parent) : QDialog(parent) {
    setObjectName("Tsrchform");
    setWindowTitle("Find Image");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    OvcSearchList1 = new QListWidget(this);
    OvcSearchList1->setObjectName("OvcSearchList1");
    OvcSearchList1->setSelectionMode(QAbstractItemView::SingleSelection);
    OvcSearchList1->setUniformItemSizes(true);
    // The selection is not shown while the list does not have the focus.
    QPalette palette = OvcSearchList1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    OvcSearchList1->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OvcSearchList1);
    resize(196, 303);
    // Typing selects the first item that begins with the typed text (the list view's own
    // keyboard search), which changes the selection like a click does.
    connect(OvcSearchList1, &QListWidget::itemSelectionChanged, this,
            &Tsrchform::OvcSearchList1Change);
}

void Tsrchform::setNames(const QStringList& names) {
    const QSignalBlocker quiet(OvcSearchList1);
    OvcSearchList1->clear();
    OvcSearchList1->addItems(names);
}

QStringList Tsrchform::names() const {
    QStringList names;
    for (int i = 0; i < OvcSearchList1->count(); ++i) names << OvcSearchList1->item(i)->text();
    return names;
}

void Tsrchform::OvcSearchList1Change() {
    const QList<QListWidgetItem*> selected = OvcSearchList1->selectedItems();
    if (selected.isEmpty()) return;
    emit nameSelected(selected.front()->text());
}

} // namespace slidora
