/*
 * Gives the dialog its object name and title and adds no widgets.
 */
#include "editor/printing/printdlg.h"

namespace slidora {

Tprintdlg::Tprintdlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Tprintdlg");
    setWindowTitle("Print Slidora");
}

} // namespace slidora
