#include "editor/shell/settings.h"

#include "platform/settingsstore.h"

#include <QDir>
#include <QStandardPaths>

namespace slidora {

namespace {

constexpr int MaxFolderLength = 255;

std::optional<std::int64_t> readNumber(const SettingsStore& store, const QString& key) {
    const std::optional<QString> text = store.readString(key);
    if (!text) return std::nullopt;
    return parseSettingNumber(*text);
}

bool readBool(const SettingsStore& store, const QString& key, bool fallback) {
    const auto n = readNumber(store, key);
    return n ? *n != 0 : fallback;
}

QString readFolder(const SettingsStore& store, const QString& key, const QString& fallback) {
    const std::optional<QString> text = store.readString(key);
    if (!text || text->isEmpty()) return fallback;
    return text->left(MaxFolderLength);
}

QString boolText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

std::optional<std::int64_t> parseSettingNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    std::int64_t value = 0;
    if (t.startsWith("0x", Qt::CaseInsensitive)) {
        value = static_cast<std::int64_t>(t.mid(2).toULongLong(&ok, 16));
    } else {
        value = t.toLongLong(&ok, 10);
    }
    if (!ok) return std::nullopt;
    return value;
}

QString defaultFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

Settings readSettings(const SettingsStore& store, const QString& defaultFolderPath) {
    Settings s;
    s.ImageFolder = readFolder(store, settingkeys::ImageDirectory, defaultFolderPath);
    s.SlideFolder = readFolder(store, settingkeys::SlideDirectory, defaultFolderPath);
    if (const auto delay = readNumber(store, settingkeys::DefaultDelay))
        s.DefaultDelay = static_cast<std::uint8_t>(static_cast<std::uint64_t>(*delay) & 0xFF);
    s.HoldSlideForAudio = readBool(store, settingkeys::HoldSlideForAudio, true);
    s.ShowTextOnEachSlide = readBool(store, settingkeys::ShowTextOnEachSlide, false);
    s.ShowSlideControls = readBool(store, settingkeys::ShowSlideControls, true);
    s.LoopSlideShow = readBool(store, settingkeys::LoopSlideShow, true);
    s.HideEditor = readBool(store, settingkeys::HideEditor, false);
    return s;
}

SettingsSyncResult writeSettings(SettingsStore& store, const Settings& s) {
    const std::pair<QString, QString> values[] = {
        {settingkeys::ImageDirectory, s.ImageFolder.left(MaxFolderLength)},
        {settingkeys::SlideDirectory, s.SlideFolder.left(MaxFolderLength)},
        {settingkeys::DefaultDelay, QString::number(s.DefaultDelay)},
        {settingkeys::HoldSlideForAudio, boolText(s.HoldSlideForAudio)},
        {settingkeys::ShowTextOnEachSlide, boolText(s.ShowTextOnEachSlide)},
        {settingkeys::ShowSlideControls, boolText(s.ShowSlideControls)},
        {settingkeys::LoopSlideShow, boolText(s.LoopSlideShow)},
        {settingkeys::HideEditor, boolText(s.HideEditor)},
    };
    for (const auto& [key, value] : values) {
        store.remove(key);
        store.writeString(key, value);
    }
    return store.sync();
}

void enterStartFolders(Settings& settings, const QString& programFolder) {
    if (!QDir::setCurrent(settings.SlideFolder)) settings.SlideFolder = programFolder;
    if (!QDir::setCurrent(settings.ImageFolder)) {
        settings.ImageFolder = programFolder;
        QDir::setCurrent(programFolder);
    }
}

} // namespace slidora
