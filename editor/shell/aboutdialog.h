#pragma once
// The About box: product, version, maker and a link to the maker's site.

#include <QDialog>

class QLabel;

namespace slidora {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* rightsLabel;
    QLabel* linkLabel;

    static QString rightsNotice();
    static QString authorCredit();
    static QString webAddress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// The program's icon (the application icon of desktop/, embedded in the program).
QIcon programIcon();

} // namespace slidora
