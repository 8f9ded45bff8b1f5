/*
 * Builds a dialog that sets only its name and title.
 */
#include "editor/viewer/showfrm.h"

namespace slidora {

TshowFrm::TshowFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("TshowFrm");
    setWindowTitle("Slidora Viewer");
}

} // namespace slidora
