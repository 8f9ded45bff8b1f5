#pragma once
// The "Image Properties" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class Ttextdlg : public QDialog {
    Q_OBJECT
public:
    explicit Ttextdlg(QWidget* parent = nullptr);
};

} // namespace slidora
