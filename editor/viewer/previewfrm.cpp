#include "editor/viewer/previewfrm.h"

namespace slidora {

Tpreviewfrm::Tpreviewfrm(QWidget* parent) : QDialog(parent) {
    setObjectName("Tpreviewfrm");
    setWindowTitle("Preview Image");
}

} // namespace slidora
