#include "editor/standalone/exportdialog.h"

namespace slidora {

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ExportDialog");
    setWindowTitle("Stand-alone Slidora Settings");
}

} // namespace slidora
