#pragma once
// The "Image Properties" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class SlidePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SlidePropertiesDialog(QWidget* parent = nullptr);
};

} // namespace slidora
