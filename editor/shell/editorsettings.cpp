/*
 * Each change of the value goes through set, which stores it and emits changed only when it
 * differs from the current one; read takes this path too, while write just passes the value to the
 * store.
 */
#include "editor/shell/editorsettings.h"

namespace slidora {

EditorSettings::EditorSettings(SettingsStore& store, QObject* parent)
    : QObject(parent), mStore(store) {}

void EditorSettings::read(const QString& defaultFolder) {
    set(readSettings(mStore, defaultFolder));
}

SettingsSyncResult EditorSettings::write() const { return writeSettings(mStore, mValue); }

void EditorSettings::set(const Settings& settings) {
    if (settings == mValue) return;
    mValue = settings;
    emit changed(mValue);
}

void EditorSettings::update(const std::function<void(Settings&)>& change) {
    // The change works on a copy, so set can still compare old with new.
    Settings changed = mValue;
    change(changed);
    set(changed);
}

void EditorSettings::setImageFolder(const QString& folder) {
    update([&folder](Settings& s) { s.imageFolder = folder; });
}

void EditorSettings::setSlideFolder(const QString& folder) {
    update([&folder](Settings& s) { s.slideFolder = folder; });
}

} // namespace slidora
