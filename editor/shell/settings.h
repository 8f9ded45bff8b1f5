#pragma once
// The editor's eight settings: a value object read once at start and written back at close.
// Every value is stored as a string; numbers are decimal or "0x" hexadecimal text.

#include "editor/shell/tilelayout.h"
#include "model/sliderecord.h"
#include "platform/settingsstore.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

namespace slidora {

class SettingsStore;

struct Settings {
    QString imageFolder;
    QString slideFolder;
    std::uint8_t defaultDelay = 5;
    bool holdSlideForAudio = true;
    bool showTextOnEachSlide = false;
    bool showSlideControls = true;
    bool loopSlideShow = true;
    bool hideEditor = false;

    SlideDefaults slideDefaults() const {
        return {defaultDelay, holdSlideForAudio, showTextOnEachSlide};
    }
    bool operator==(const Settings&) const = default;
};

namespace settingkeys {
inline const QString ImageDirectory = QStringLiteral("IMAGE DIRECTORY");
inline const QString SlideDirectory = QStringLiteral("SLIDE DIRECTORY");
inline const QString DefaultDelay = QStringLiteral("DEFAULT DELAY");
inline const QString HoldSlideForAudio = QStringLiteral("HOLD SLIDE FOR AUDIO");
inline const QString ShowTextOnEachSlide = QStringLiteral("SHOW TEXT ON EACH SLIDE");
inline const QString ShowSlideControls = QStringLiteral("SHOW SLIDE CONTROLS");
inline const QString LoopSlideShow = QStringLiteral("LOOP SLIDE SHOW");
inline const QString HideEditor = QStringLiteral("HIDE EDITOR");
/// The main window's place, kept apart from the eight values (see WindowPlacement).
inline const QString WindowPlacement = QStringLiteral("WINDOW PLACEMENT");
/// The View menu's tile size, "0" (Small) to "3" (Fit to Window); absent for Small.
inline const QString TileSize = QStringLiteral("TILE SIZE");
} // namespace settingkeys

/// The main window's size and place between runs, stored as one readable value
/// "left,top,width,height,maximized" (e.g. "120,80,900,700,0"). One value rather than
/// QWidget::saveGeometry(): it can be read and mended by hand in the settings file, and the
/// checks against today's screens below are ours, the same on every platform.
struct WindowPlacement {
    QRect normal;           ///< the window's area without its frame, when not maximised
    bool maximized = false; ///< opens maximised (on the screen of `normal`)
    bool operator==(const WindowPlacement&) const = default;
};

/// The stored text of a placement.
QString windowPlacementText(const WindowPlacement& placement);

/// The placement in `text`, or nothing when it is not five whole numbers, the last 0 or 1,
/// with a width and height of 1 to 32767 and a place within ±1000000.
std::optional<WindowPlacement> parseWindowPlacement(const QString& text);

/// The least of a window that must lie on a screen for a stored placement to be used.
inline constexpr QSize WindowVisibleMinimum{100, 50};

/// `placement` made to suit today's screens (their available areas): the screen it overlaps
/// most must show at least WindowVisibleMinimum of it; the size then grows to `minimum` and
/// is cut to that screen, and the window moves fully onto it. Nothing when no screen shows
/// enough of it (a monitor was unplugged): the window then opens as on a first start.
std::optional<WindowPlacement> fitWindowPlacement(const WindowPlacement& placement,
                                                  const QList<QRect>& screens, QSize minimum);

/// The stored placement; nothing when there is none or it cannot be read.
std::optional<WindowPlacement> readWindowPlacement(const SettingsStore& store);

/// Writes the placement, or removes the value when there is none. Does not flush the store.
void writeWindowPlacement(SettingsStore& store, const std::optional<WindowPlacement>& placement);

/// The stored tile size; Small when there is none or it cannot be read.
TileSize readTileSize(const SettingsStore& store);
/// Writes the tile size; Small, the default, is stored as no value. Does not flush the store.
void writeTileSize(SettingsStore& store, TileSize size);

/// Decimal (optionally signed) or "0x"/"0X" hexadecimal text; nullopt when unreadable.
std::optional<std::int64_t> parseSettingNumber(const QString& text);

/// The folder a new user starts in: the pictures folder, else the home folder.
QString defaultFolder();

/// Reads the eight values; missing or unreadable ones take their defaults.
Settings readSettings(const SettingsStore& store, const QString& defaultFolderPath);

/// Removes and writes each value again, in the stored order, then flushes the store; says
/// why when the values could not be kept.
SettingsSyncResult writeSettings(SettingsStore& store, const Settings& settings);

/// Makes slideFolder and then imageFolder the current folder, replacing each one that
/// cannot be entered by `programFolder`. Leaves imageFolder as the current folder.
void enterStartFolders(Settings& settings, const QString& programFolder);

} // namespace slidora
