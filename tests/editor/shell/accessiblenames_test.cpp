// Every control a screen reader reaches has a name: each focusable widget of every window
// the editor makes (the main window, its dialogs, the viewer) reports one through Qt's
// accessibility interface, and no name carries padding spaces.
#include "editor/viewer/viewerwindow.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"
#include "tests/support/openedshow.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace slidora {
namespace {

QString nameOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString describe(const QWidget* widget) {
    return QString("%1 \"%2\" in %3")
        .arg(widget->metaObject()->className(), widget->objectName(),
             widget->window()->metaObject()->className());
}

/// A widget that is part of another control (a spin box's or combo box's editor) is read
/// through that control; everything else that takes the focus by key stands for itself.
bool readOnItsOwn(const QWidget* widget) {
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()) return false;
    const QWidget* parent = widget->parentWidget();
    return !qobject_cast<const QAbstractSpinBox*>(parent) && !qobject_cast<const QComboBox*>(parent);
}

/// The problems of `window`'s controls: unnamed focusable ones, and padded names.
QStringList namingProblems(QWidget* window) {
    QStringList problems;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Controls hidden for good (a photo control that only makes tiles) are never reached.
        if (widget != window && !widget->isVisibleTo(widget->window())) continue;
        const QString name = nameOf(widget);
        if (readOnItsOwn(widget) && name.trimmed().isEmpty())
            problems << "no name: " + describe(widget);
        if (name != name.trimmed())
            problems << QString("padded name \"%1\": %2").arg(name, describe(widget));
    }
    return problems;
}

TEST(AccessibleNames, EveryFocusableControlOfEveryWindowHasOne) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    QWidget* window = main.windowWidget();
    window->show();
    QStringList problems = namingProblems(window); // with every dialog it owns
    problems << namingProblems(&main.viewer());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(AccessibleNames, CountersAreNamedWithoutTheirPaddingAndFollowTheirText) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    EXPECT_EQ(nameOf(main.slideCountLabel), "Images: 0");
    EXPECT_EQ(nameOf(main.fileCountLabel), "Files: 0");
    test::appendOpenedSlide(main.document(), newSlideRecord("/a.jpg", {}));
    EXPECT_EQ(nameOf(main.slideCountLabel), "Images: 1");
}

} // namespace
} // namespace slidora
