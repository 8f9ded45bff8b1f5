#pragma once
// The "Find Image" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class Tsrchform : public QDialog {
    Q_OBJECT
public:
    explicit Tsrchform(QWidget* parent = nullptr);
};

} // namespace slidora
