/*
 * Checks how file names from the command line, from a drop and from another instance's hand-off
 * become slides. Each test makes its files on disk, passes their names to the main window and then
 * reads the show by count and position. Names that are no usable picture are passed over without
 * leaving a gap, and a show stops at 500 slides. The three ways differ in how they treat spaces
 * around a name and show documents, so each is tested through its own entry point.
 */
#include "documentfixture.h"
#include "editor/show/addbyname.h"
#include "platform/table/tiletable.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace slidora::test {
namespace {

class AddByName : public DocumentTest {};

// The extension may stand anywhere in the name, so "holiday.jpg.bak" passes too. This is only a
// first filter; whether a file really decodes is found out later.
TEST(ImageExtension, IsASubstringTestWithoutRegardToCase) {
    EXPECT_TRUE(hasImageExtension("/p/holiday.JPG"));
    EXPECT_TRUE(hasImageExtension("/p/holiday.jpg.bak"));
    EXPECT_TRUE(hasImageExtension("/p/scan.tiff"));
    EXPECT_FALSE(hasImageExtension("/p/show.sdx"));
    EXPECT_FALSE(hasImageExtension("/p/notes.txt"));
}

TEST_F(AddByName, CommandLineShowDocumentFirstOpensItOnly) {
    const QString doc = makeDocument("x.sdx", {makePicture("in-doc.png")});
    const QString y = makePicture("y.jpg.png");
    // The document comes first, so it is opened and the picture after it is left out: the only
    // slide is the document's own.
    main->processCommandLine({doc, y});
    EXPECT_EQ(show().slideCount, 1);
    EXPECT_EQ(imageOf(0), path("in-doc.png"));

    main->document().reset({});
    // With the picture first the names are added as slides, and the document among them is skipped
    // instead of opened.
    main->processCommandLine({y, doc});
    EXPECT_EQ(show().slideCount, 1);
    EXPECT_EQ(imageOf(0), y);
    EXPECT_TRUE(main->document().isModified()) << "added slides are unsaved work";
}

TEST_F(AddByName, CommandLineConsidersParameters1To499AndKeepsLetterCase) {
    const QString picture = makePicture("Trip/Beach.PNG");
    QStringList parameters;
    for (int i = 0; i < 520; ++i) parameters << picture;
    main->processCommandLine(parameters);
    // Of the 520 equal names the first 499 are taken, and the grid grows to hold them: 499 slides
    // at five to a row need 100 rows.
    EXPECT_EQ(show().slideCount, 499);
    EXPECT_EQ(imageOf(0), picture);
    EXPECT_EQ(main->showGrid->rowCount(), 100);
}

TEST_F(AddByName, UndecodableFileGivesItsPositionToTheNextName) {
    const QString broken = makeFile("broken.jpg", "not a picture at all");
    const QString good = makePicture("good.png");
    // Three names fail in three ways: a file that does not decode, one that does not exist and one
    // without an image extension. The good one still lands at position 0.
    main->processCommandLine({broken, path("missing.png"), path("notes.txt"), good});
    ASSERT_EQ(show().slideCount, 1);
    EXPECT_EQ(imageOf(0), good);
}

TEST_F(AddByName, DropAddsUpToTheLimitInDropOrder) {
    const QString picture = makePicture("a.png");
    // Fills the show to 495 directly, which leaves room for five of the twenty dropped files:
    // drop0 to drop4 at positions 495 to 499.
    ASSERT_TRUE(appendOpenedSlides(
        main->document(),
        std::vector<TSlideRecord>(495, newSlideRecord(picture.toStdString(), {}))));
    QStringList names;
    for (int i = 0; i < 20; ++i) names << makePicture(QString("drop%1.png").arg(i));
    main->filesDropped(names);
    EXPECT_EQ(show().slideCount, 500);
    EXPECT_EQ(imageOf(495), path("drop0.png"));
    EXPECT_EQ(imageOf(499), path("drop4.png"));
    EXPECT_TRUE(main->document().isModified()) << "dropped slides are unsaved work";
}

TEST_F(AddByName, DroppedNamesAreNotTrimmedButHandedOverNamesAre) {
    const QString picture = makePicture("a.png");
    // The leading space stays part of the name, so no such file is found and nothing is added.
    main->filesDropped({" " + picture});
    EXPECT_EQ(show().slideCount, 0);
    // The same picture by hand-off loses the spaces and the tab around its name and is found.
    main->handOffReceived(QFile::encodeName("  " + picture + " \t"));
    ASSERT_EQ(show().slideCount, 1);
    EXPECT_EQ(imageOf(0), picture);
}

TEST_F(AddByName, HandedOverShowDocumentsAndNamesForAFullShowAreIgnored) {
    const QString doc = makeDocument("b.sdx", {});
    main->handOffReceived(QFile::encodeName(doc));
    main->handOffReceived(QFile::encodeName(makeFile("c.txt", "x")));
    EXPECT_EQ(show().slideCount, 0);
    const QString picture = makePicture("a.png");
    ASSERT_TRUE(appendOpenedSlides(
        main->document(),
        std::vector<TSlideRecord>(500, newSlideRecord(picture.toStdString(), {}))));
    // The picture itself is good, so only the full show of 500 can be the reason that it is not
    // added.
    main->handOffReceived(QFile::encodeName(picture));
    EXPECT_EQ(show().slideCount, 500);
}

TEST_F(AddByName, FilesDroppedFromAFileManagerReachTheGrid) {
    const QString a = makePicture("a.png"), b = makePicture("b.png");
    main->windowWidget()->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // The events are sent to the window, so the point in the grid has to be given in the window's
    // coordinates.
    const QPoint onGrid = main->showGrid->mapTo(main->windowWidget(), QPoint(20, 20));
    QDragEnterEvent enter(onGrid, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main->windowWidget(), &enter);
    // The drop is only worth sending if the window accepted the drag; both events point to the
    // same mime data, which must outlive them.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(onGrid), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main->windowWidget(), &drop);
    ASSERT_EQ(show().slideCount, 2);
    EXPECT_EQ(imageOf(0), a);
    EXPECT_EQ(imageOf(1), b);
    EXPECT_EQ(main->slideCountLabel->text(), "Images: 2" + QString(24, ' '));
}

} // namespace
} // namespace slidora::test
