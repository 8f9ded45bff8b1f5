#pragma once
// The "Print Slidora" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class PrintShowDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintShowDialog(QWidget* parent = nullptr);
};

} // namespace slidora
