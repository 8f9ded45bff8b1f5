#include "editor/browser/slidepropertiesdialog.h"

namespace slidora {

SlidePropertiesDialog::SlidePropertiesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("SlidePropertiesDialog");
    setWindowTitle("Image Properties");
}

} // namespace slidora
