// The window icon comes from PNGs rendered at build time and embedded in a static library:
// these fail when the renderings or the resource's registration go missing.
#include "desktop/applicationicon.h"
#include "editor/shell/aboutdialog.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace slidora {
namespace {

/// How many pixels of the image are not fully transparent.
int paintedPixels(const QImage& image) {
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

TEST(ApplicationIcon, HoldsTheRenderedSizes) {
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(48, 48), QSize(256, 256)}));
}

TEST(ApplicationIcon, IsDrawnAndLeavesAMargin) {
    const QImage image =
        applicationIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(48, 48));
    // Most of the square is drawn; the corners stay clear, as the desktop's icons do.
    EXPECT_GT(paintedPixels(image), 48 * 48 / 2);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(47, 0)), 0);
}

TEST(ApplicationIcon, IsTheEditorsProgramIcon) {
    EXPECT_EQ(programIcon().pixmap(48, 48).toImage(), applicationIcon().pixmap(48, 48).toImage());
}

} // namespace
} // namespace slidora
