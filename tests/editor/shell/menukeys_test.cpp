// Every item of a menu answers to its own key: Alt+menu then a letter must run one item, not
// cycle between two that share it.
#include "editor/shell/recentshows.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"

#include <QAction>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <optional>

namespace slidora {
namespace {

/// The key of a caption ("Sa&ve" → 'v'), or nothing when it has none ("&&" is a literal '&').
std::optional<QChar> mnemonicOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return std::nullopt;
}

/// "menu: item A and item B share 'x'" for every clash in `menu` and its submenus.
QStringList sharedKeys(const QMenu* menu) {
    QStringList clashes;
    QMap<QChar, QString> owners;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        if (const QMenu* sub = a->menu()) clashes << sharedKeys(sub);
        const std::optional<QChar> key = mnemonicOf(a->text());
        if (!key) continue;
        if (owners.contains(*key))
            clashes << QString("%1: \"%2\" and \"%3\" share '%4'")
                           .arg(menu->title(), owners[*key], a->text(), QString(*key));
        owners[*key] = a->text();
    }
    return clashes;
}

TEST(MenuKeys, MnemonicsAreReadAsTheMenuReadsThem) {
    EXPECT_EQ(mnemonicOf("Sa&ve Stand-alone"), QChar('v'));
    EXPECT_EQ(mnemonicOf("Print && &Go"), QChar('g'));
    EXPECT_EQ(mnemonicOf("No key"), std::nullopt);
}

TEST(MenuKeys, NoTwoItemsOfAMenuShareAKey) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    // A full list of recent shows, numbered 1 to 8.
    for (int n = 1; n <= RecentShows::MaxShows; ++n)
        main.recentShows().used(QString("/shows/p%1.sdx").arg(n));
    const QList<QAction*> menus = main.windowWidget()->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    QStringList clashes;
    QMap<QChar, QString> barKeys;
    for (const QAction* bar : menus) {
        ASSERT_NE(bar->menu(), nullptr);
        // Open each menu as the user would, so items it fills in on opening take part.
        emit bar->menu()->aboutToShow();
        clashes << sharedKeys(bar->menu());
        const std::optional<QChar> key = mnemonicOf(bar->text());
        if (key && barKeys.contains(*key)) clashes << "menu bar: " + bar->text();
        if (key) barKeys[*key] = bar->text();
    }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join('\n').toStdString();
}

} // namespace
} // namespace slidora
