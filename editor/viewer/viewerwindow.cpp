#include "editor/viewer/viewerwindow.h"

namespace slidora {

ViewerWindow::ViewerWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewerWindow");
    setWindowTitle("Slidora Viewer");
}

} // namespace slidora
