/*
 * Loads two embedded PNG sizes into one icon on the first call and hands out that icon afterwards.
 */
#include "desktop/applicationicon.h"

namespace slidora {

QIcon applicationIcon() {
    static const QIcon icon = [] {
        QIcon i;
        i.addFile(QStringLiteral(":/slidora/icons/48x48/com.tolvane.Slidora.png"));
        i.addFile(QStringLiteral(":/slidora/icons/256x256/com.tolvane.Slidora.png"));
        return i;
    }();
    return icon;
}

} // namespace slidora
