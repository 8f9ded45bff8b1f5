#pragma once
// The "Slidora Viewer" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class ViewerWindow : public QDialog {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);
};

} // namespace slidora
