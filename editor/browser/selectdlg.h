#pragma once
// The "Select Images" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class TselectDlg : public QDialog {
    Q_OBJECT
public:
    explicit TselectDlg(QWidget* parent = nullptr);
};

} // namespace slidora
