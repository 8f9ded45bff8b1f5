/*
 * Runs the folder listing model against temporary folders on disk. The result of a read arrives
 * through the event loop, so each test attaches its signal spies before starting a read and waits
 * for the listed signal before it looks at the rows. The tests follow one read from start to end,
 * then reads overtaken by a newer one or by a list set directly, then a folder that does not exist
 * and a model destroyed during its read.
 */
#include "editor/listing/folderlisting.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace slidora {
namespace {

class FolderListingTest : public ::testing::Test {
protected:
    // The files are left empty, so a listing can only go by their names. The folder must be kept
    // in dirs: a QTemporaryDir deletes its folder when it is destroyed.
    QString folderWith(const QStringList& names) {
        auto dir = std::make_unique<QTemporaryDir>();
        for (const QString& name : names) {
            QFile f(dir->filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString path = dir->path();
        dirs.push_back(std::move(dir));
        return path;
    }

    // Declared before the model and so destroyed after it, which keeps the folders on disk until
    // the model is gone.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    FolderListing listing;
};

TEST_F(FolderListingTest, ReadsOnAWorkerAndResetsTheModelOnceTheFilesAreIn) {
    const QString folder = folderWith({"b.png", "a.jpg", "notes.txt"});
    QSignalSpy listed(&listing, &FolderListing::listed);
    QSignalSpy reset(&listing, &QAbstractItemModel::modelReset);
    listing.read(folder);
    EXPECT_TRUE(listing.isReading());
    EXPECT_EQ(listing.count(), 0) << "nothing of the folder before the read is done";
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_FALSE(listing.isReading());
    EXPECT_EQ(listing.paths(), QStringList({folder + "/a.jpg", folder + "/b.png"}));
    EXPECT_EQ(listing.folder(), folder);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(listing.rowCount(), 2);
    EXPECT_EQ(listing.data(listing.index(1), Qt::DisplayRole).toString(), "b.png");
    EXPECT_EQ(listing.data(listing.index(1), FolderListing::PathRole).toString(),
              folder + "/b.png");
    // Row 2 is one past the two files and gives an empty string.
    EXPECT_EQ(listing.path(2), QString());
}

TEST_F(FolderListingTest, ANewerReadOrAListGivenMeanwhileWins) {
    const QString first = folderWith({"one.png"});
    const QString second = folderWith({"two.png", "three.png"});
    QSignalSpy listed(&listing, &FolderListing::listed);
    listing.read(first);
    listing.read(second);
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_FALSE(listed.wait(200)) << "the superseded read says nothing";
    EXPECT_EQ(listing.folder(), second);
    EXPECT_EQ(listing.count(), 2);

    listing.read(first);
    listing.setPaths({"/made/elsewhere.png"});
    EXPECT_FALSE(listed.wait(300)) << "the read under way was dropped";
    EXPECT_EQ(listing.paths(), QStringList{"/made/elsewhere.png"});
}

TEST_F(FolderListingTest, AnUnreadableFolderListsNothingAndAListingGoneMidReadIsSafe) {
    QSignalSpy listed(&listing, &FolderListing::listed);
    listing.read("/no/such/folder");
    // A failed read still emits listed, so a caller waiting for the signal is not left hanging.
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(listing.count(), 0);

    auto gone = std::make_unique<FolderListing>();
    gone->read(folderWith({"x.png"}));
    gone.reset(); // waits for its worker; the result goes nowhere
    // Runs the event loop for a moment, so anything still queued by the worker would be delivered
    // inside this test.
    QTest::qWait(50);
}

} // namespace
} // namespace slidora
