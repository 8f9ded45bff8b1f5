/*
 * Gives the main window one photo control and one thumbnail state, found again by object name
 * among its direct children or made on first use. The two tile functions pass the window's parts
 * on to that state, so callers need only the window and a position.
 */
#include "editor/show/mainthumbs.h"

#include "editor/shell/mainform.h"
#include "editor/show/slidethumbs.h"

#include <QObject>

namespace slidora {

namespace {

// Keeps the thumbnail state as a child of the window, so it is found again and freed with it.
class SlideThumbsHolder : public QObject {
public:
    // The class has no meta-object of its own, so the object name is what tells it from other
    // children.
    SlideThumbsHolder(Photo& photo, QObject* parent) : QObject(parent), thumbs(photo) {
        setObjectName(QStringLiteral("SlideThumbs"));
    }
    SlideThumbs thumbs;
};

} // namespace

Photo& mainPhoto(TMainFormslidora& main) {
    if (auto* photo = main.findChild<Photo*>(QStringLiteral("Photo1"), Qt::FindDirectChildrenOnly))
        return *photo;
    auto* photo = new Photo(&main);
    photo->setObjectName(QStringLiteral("Photo1"));
    // Hidden at once, or it could appear as part of the window.
    photo->hide();
    return *photo;
}

SlideThumbs& mainSlideThumbs(TMainFormslidora& main) {
    if (auto* holder = main.findChild<SlideThumbsHolder*>(QStringLiteral("SlideThumbs"),
                                                          Qt::FindDirectChildrenOnly))
        return holder->thumbs;
    return (new SlideThumbsHolder(mainPhoto(main), &main))->thumbs;
}

void MakeSlideThumb(TMainFormslidora& main, int position) {
    mainSlideThumbs(main).MakeSlideThumb({main.Show, *main.OvcTable2, *main.Label7, &main},
                                         position);
}

// Gets the show but neither the table nor the counter label that MakeSlideThumb() passes.
TileOutcome drawSlideThumb(TMainFormslidora& main, int position) {
    return mainSlideThumbs(main).drawSlideThumb(main.Show, position, &main);
}

} // namespace slidora
