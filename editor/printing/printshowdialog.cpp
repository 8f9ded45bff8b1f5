#include "editor/printing/printshowdialog.h"

namespace slidora {

PrintShowDialog::PrintShowDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintShowDialog");
    setWindowTitle("Print Slidora");
}

} // namespace slidora
