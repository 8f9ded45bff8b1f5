#include "platform/settingsstore.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace slidora {

namespace {

// One section for the editor's values; it stands for the key
// Software\TolvaneImaging\Apps\Slidora under which the values lived on the original platform.
const QString SectionName = QStringLiteral("Slidora");

} // namespace

IniSettingsStore::IniSettingsStore() : IniSettingsStore(defaultFilePath()) {}

IniSettingsStore::IniSettingsStore(const QString& filePath)
    : mSettings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

IniSettingsStore::~IniSettingsStore() = default;

QString IniSettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/TolvaneImaging/Slidora.conf");
}

QString IniSettingsStore::filePath() const { return mSettings->fileName(); }

QString IniSettingsStore::keyFor(const QString& name) const {
    return SectionName + QLatin1Char('/') + name;
}

std::optional<QString> IniSettingsStore::readString(const QString& name) const {
    const QVariant value = mSettings->value(keyFor(name));
    if (!value.isValid()) return std::nullopt;
    // QSettings splits an unquoted value with commas into a list; a folder typed into the
    // file by hand ("Trip, 2020") must come back whole.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (!value.canConvert<QString>()) return std::nullopt;
    return value.toString();
}

void IniSettingsStore::writeString(const QString& name, const QString& value) {
    mSettings->setValue(keyFor(name), value);
}

void IniSettingsStore::remove(const QString& name) { mSettings->remove(keyFor(name)); }

SettingsSyncResult IniSettingsStore::sync() {
    mSettings->sync();
    // A format error belongs to the file as it was read; the values are written all the same,
    // and the rewritten file is sound again.
    if (mSettings->status() == QSettings::AccessError)
        return {false, QStringLiteral("Cannot write the settings file %1").arg(filePath())};
    return {};
}

} // namespace slidora
