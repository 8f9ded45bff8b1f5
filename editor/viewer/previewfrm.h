#pragma once
// The "Preview Image" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class Tpreviewfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tpreviewfrm(QWidget* parent = nullptr);
};

} // namespace slidora
