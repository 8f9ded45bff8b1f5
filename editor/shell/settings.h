#pragma once
// The editor's eight settings: a value object read once at start and written back at close.
// Every value is stored as a string; numbers are decimal or "0x" hexadecimal text.

#include "model/sliderecord.h"
#include "platform/settingsstore.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace slidora {

class SettingsStore;

struct Settings {
    QString ImageFolder;
    QString SlideFolder;
    std::uint8_t DefaultDelay = 5;
    bool HoldSlideForAudio = true;
    bool ShowTextOnEachSlide = false;
    bool ShowSlideControls = true;
    bool LoopSlideShow = true;
    bool HideEditor = false;

    SlideDefaults slideDefaults() const {
        return {DefaultDelay, HoldSlideForAudio, ShowTextOnEachSlide};
    }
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
} // namespace settingkeys

/// Decimal (optionally signed) or "0x"/"0X" hexadecimal text; nullopt when unreadable.
std::optional<std::int64_t> parseSettingNumber(const QString& text);

/// The folder a new user starts in: the pictures folder, else the home folder.
QString defaultFolder();

/// Reads the eight values; missing or unreadable ones take their defaults.
Settings readSettings(const SettingsStore& store, const QString& defaultFolderPath);

/// Removes and writes each value again, in the stored order, then flushes the store; says
/// why when the values could not be kept.
SettingsSyncResult writeSettings(SettingsStore& store, const Settings& settings);

/// Makes SlideFolder and then ImageFolder the current folder, replacing each one that
/// cannot be entered by `programFolder`. Leaves ImageFolder as the current folder.
void enterStartFolders(Settings& settings, const QString& programFolder);

} // namespace slidora
