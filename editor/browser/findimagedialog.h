#pragma once
// The "Find Image" window: the lower-cased names of the listed files, in list order, with
// incremental search by typing. Every change of the selected name (typing, a click, the
// arrow keys) is reported at once through nameSelected, so the image list follows it.

#include <QDialog>

class QListWidget;

namespace slidora {

class FindImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindImageDialog(QWidget* parent = nullptr);

    /// The search list: item i names row i of the image list.
    QListWidget* nameList;

    /// Replaces the items by `names` (each folder read does this).
    void setNames(const QStringList& names);
    QStringList names() const;

signals:
    /// The selected item's text, each time the selection changes to an item.
    void nameSelected(const QString& name);

private:
    void nameListChanged();
};

} // namespace slidora
