#pragma once
// The "Stand-alone Slidora Settings" window. Created once at start-up; its commands are added with the work
// on this window.

#include <QDialog>

namespace slidora {

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent = nullptr);
};

} // namespace slidora
