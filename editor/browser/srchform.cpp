#include "editor/browser/srchform.h"

namespace slidora {

Tsrchform::Tsrchform(QWidget* parent) : QDialog(parent) {
    setObjectName("Tsrchform");
    setWindowTitle("Find Image");
}

} // namespace slidora
