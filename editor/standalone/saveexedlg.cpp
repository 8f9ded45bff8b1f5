/*
 * Sets up a dialog with just an object name and a title.
 */
#include "editor/standalone/saveexedlg.h"

namespace slidora {

Tsaveexedlg::Tsaveexedlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Tsaveexedlg");
    setWindowTitle("Stand-alone Slidora Settings");
}

} // namespace slidora
