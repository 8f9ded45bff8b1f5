#pragma once
// Slidora's application icon for its windows: the same design the desktop shows in its menu,
// rendered from desktop/icons/com.tolvane.Slidora.svg at build time and embedded as a resource.

#include <QIcon>

namespace slidora {

/// The application icon at 48 and 256 pixels. Needs a QGuiApplication; built on first use.
QIcon applicationIcon();

} // namespace slidora
