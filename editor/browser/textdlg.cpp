/*
 * Sets only the object name and title of a plain dialog.
 */
#include "editor/browser/textdlg.h"

namespace slidora {

Ttextdlg::Ttextdlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Ttextdlg");
    setWindowTitle("Image Properties");
}

} // namespace slidora
