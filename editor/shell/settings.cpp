/*
 * Converts the editor's settings between typed values and the text in the settings store. Reading
 * goes through small helpers that replace missing or unreadable text with a fallback, so damaged
 * entries do not stop the start. The window placement and the tile size have their own read and
 * write functions; those writers leave the flush to the caller, while writeSettings() flushes
 * itself. A placement read from the store still has to go through fitWindowPlacement() to match
 * the present screens.
 */
#include "editor/shell/settings.h"

#include "platform/settingsstore.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace slidora {

namespace {

// Applied on reading and on writing, so a long path is cut alike both times.
constexpr int MaxFolderLength = 255;
constexpr int MaxWindowSide = 32767;
// Together with the side limit this keeps the sum of place and length at 1032767 or less, far
// inside the range of int.
constexpr int MaxWindowPlace = 1000000;

// Missing and unreadable text both give nullopt, so callers need only one fallback.
std::optional<std::int64_t> readNumber(const SettingsStore& store, const QString& key) {
    const std::optional<QString> text = store.readString(key);
    if (!text) return std::nullopt;
    return parseSettingNumber(*text);
}

bool readBool(const SettingsStore& store, const QString& key, bool fallback) {
    const auto n = readNumber(store, key);
    // Any number but 0 counts as true, so "2" is true; a word such as "true" is no number and
    // gives the fallback.
    return n ? *n != 0 : fallback;
}

QString readFolder(const SettingsStore& store, const QString& key, const QString& fallback) {
    const std::optional<QString> text = store.readString(key);
    if (!text || text->isEmpty()) return fallback;
    return text->left(MaxFolderLength);
}

QString boolText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// Spaces around the text are ignored. "0x1F" gives 31; a bare "0x" has no digits and gives
// nullopt, as does "-0x10", which is tried as decimal.
std::optional<std::int64_t> parseSettingNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    std::int64_t value = 0;
    if (t.startsWith("0x", Qt::CaseInsensitive)) {
        // Read as unsigned so that all 64 bits can be given; sixteen F digits come out as -1.
        value = static_cast<std::int64_t>(t.mid(2).toULongLong(&ok, 16));
    } else {
        value = t.toLongLong(&ok, 10);
    }
    if (!ok) return std::nullopt;
    return value;
}

QString defaultFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt can name a pictures folder that does not exist, hence the check.
    if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

Settings readSettings(const SettingsStore& store, const QString& defaultFolderPath) {
    Settings s;
    s.imageFolder = readFolder(store, settingkeys::ImageDirectory, defaultFolderPath);
    s.slideFolder = readFolder(store, settingkeys::SlideDirectory, defaultFolderPath);
    // Only the low byte is kept: "300" is read as 44 and "-1" as 255. Without a readable number
    // the default of 5 stays.
    if (const auto delay = readNumber(store, settingkeys::DefaultDelay))
        s.defaultDelay = static_cast<std::uint8_t>(static_cast<std::uint64_t>(*delay) & 0xFF);
    s.holdSlideForAudio = readBool(store, settingkeys::HoldSlideForAudio, true);
    s.showTextOnEachSlide = readBool(store, settingkeys::ShowTextOnEachSlide, false);
    s.showSlideControls = readBool(store, settingkeys::ShowSlideControls, true);
    s.loopSlideShow = readBool(store, settingkeys::LoopSlideShow, true);
    s.hideEditor = readBool(store, settingkeys::HideEditor, false);
    return s;
}

SettingsSyncResult writeSettings(SettingsStore& store, const Settings& s) {
    const std::pair<QString, QString> values[] = {
        {settingkeys::ImageDirectory, s.imageFolder.left(MaxFolderLength)},
        {settingkeys::SlideDirectory, s.slideFolder.left(MaxFolderLength)},
        {settingkeys::DefaultDelay, QString::number(s.defaultDelay)},
        {settingkeys::HoldSlideForAudio, boolText(s.holdSlideForAudio)},
        {settingkeys::ShowTextOnEachSlide, boolText(s.showTextOnEachSlide)},
        {settingkeys::ShowSlideControls, boolText(s.showSlideControls)},
        {settingkeys::LoopSlideShow, boolText(s.loopSlideShow)},
        {settingkeys::HideEditor, boolText(s.hideEditor)},
    };
    // The array fixes the order of writing, and one flush at the end covers all the values.
    for (const auto& [key, value] : values) {
        store.remove(key);
        store.writeString(key, value);
    }
    return store.sync();
}

// The order of the fields must match the indexes in parseWindowPlacement().
QString windowPlacementText(const WindowPlacement& p) {
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(p.normal.left())
        .arg(p.normal.top())
        .arg(p.normal.width())
        .arg(p.normal.height())
        .arg(p.maximized ? 1 : 0);
}

std::optional<WindowPlacement> parseWindowPlacement(const QString& text) {
    const QStringList parts = text.split(',');
    // Empty parts count too: "1,2,3,4," has five parts, and the empty last one then fails as a
    // number.
    if (parts.size() != 5) return std::nullopt;
    int n[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok, 10);
        if (!ok) return std::nullopt;
    }
    const auto inRange = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!inRange(n[0], -MaxWindowPlace, MaxWindowPlace) ||
        !inRange(n[1], -MaxWindowPlace, MaxWindowPlace) || !inRange(n[2], 1, MaxWindowSide) ||
        !inRange(n[3], 1, MaxWindowSide) || !inRange(n[4], 0, 1))
        return std::nullopt;
    return WindowPlacement{QRect(n[0], n[1], n[2], n[3]), n[4] == 1};
}

// On a 1920 by 1080 screen at 0,0, an 800 by 600 window stored at 1800,900 shows 120 by 180, which
// is enough. Its size stays, and it moves to 1120,480, where its right and bottom edges meet the
// screen's.
std::optional<WindowPlacement> fitWindowPlacement(const WindowPlacement& placement,
                                                  const QList<QRect>& screens, QSize minimum) {
    const QRect wanted = placement.normal;
    QRect screen;
    qint64 bestArea = 0;
    for (const QRect& area : screens) {
        // Without an overlap the intersection is empty, with width and height 0, and fails the
        // test below.
        const QRect shown = area & wanted;
        const qint64 shownArea = qint64(shown.width()) * shown.height();
        // The strict comparison lets the first screen in the list win a tie.
        if (shown.width() >= WindowVisibleMinimum.width() &&
            shown.height() >= WindowVisibleMinimum.height() && shownArea > bestArea) {
            screen = area;
            bestArea = shownArea;
        }
    }
    if (bestArea == 0) return std::nullopt;
    // Never below the minimum, even on a screen smaller than it.
    const QSize size = wanted.size().boundedTo(screen.size()).expandedTo(minimum);
    // Moved fully onto the screen; on one smaller than the window its top-left corner shows.
    const auto onScreen = [](int start, int length, int screenStart, int screenLength) {
        // The inner min pulls the window back from the far edge; the outer max comes last, so the
        // near edge wins when both cannot fit.
        return std::max(screenStart, std::min(start, screenStart + screenLength - length));
    };
    const QPoint place(onScreen(wanted.x(), size.width(), screen.x(), screen.width()),
                       onScreen(wanted.y(), size.height(), screen.y(), screen.height()));
    return WindowPlacement{QRect(place, size), placement.maximized};
}

std::optional<WindowPlacement> readWindowPlacement(const SettingsStore& store) {
    const std::optional<QString> text = store.readString(settingkeys::WindowPlacement);
    return text ? parseWindowPlacement(*text) : std::nullopt;
}

void writeWindowPlacement(SettingsStore& store, const std::optional<WindowPlacement>& placement) {
    // Removing first means that an absent placement leaves no old value behind.
    store.remove(settingkeys::WindowPlacement);
    if (placement) store.writeString(settingkeys::WindowPlacement, windowPlacementText(*placement));
}

TileSize readTileSize(const SettingsStore& store) {
    const std::optional<std::int64_t> value = readNumber(store, settingkeys::TileSize);
    return value ? tileSizeFromValue(*value) : TileSize::Small;
}

void writeTileSize(SettingsStore& store, TileSize size) {
    store.remove(settingkeys::TileSize);
    // An absent value reads back as Small, so leaving it out loses nothing.
    if (size != TileSize::Small)
        store.writeString(settingkeys::TileSize, QString::number(tileSizeValue(size)));
}

// The slide folder is tried first because each success changes the current folder of the whole
// process, and the image folder must be the one that remains.
void enterStartFolders(Settings& settings, const QString& programFolder) {
    if (!QDir::setCurrent(settings.slideFolder)) settings.slideFolder = programFolder;
    if (!QDir::setCurrent(settings.imageFolder)) {
        settings.imageFolder = programFolder;
        // Needed because the failed attempt leaves the process in the earlier folder, which may be
        // the slide folder.
        QDir::setCurrent(programFolder);
    }
}

} // namespace slidora
