#include "editor/browser/selectdlg.h"

namespace slidora {

TselectDlg::TselectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TselectDlg");
    setWindowTitle("Select Images");
}

} // namespace slidora
