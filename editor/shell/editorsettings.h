#pragma once
// The editor's settings as one value held by one service: read from the settings store at
// start, changed only through here (every change is announced, so a window that shows a
// setting can follow it), and written back to the store at close.

#include "editor/shell/settings.h"

#include <QObject>

#include <functional>

namespace slidora {

class SettingsStore;

class EditorSettings : public QObject {
    Q_OBJECT
public:
    /// Starts from the defaults; `read` takes the stored values.
    explicit EditorSettings(SettingsStore& store, QObject* parent = nullptr);

    const Settings& value() const { return mValue; }

    /// The stored values, with `defaultFolder` for folders that are not stored.
    void read(const QString& defaultFolder);
    /// Writes the values (the store is flushed); says whether that worked.
    SettingsSyncResult write() const;

    void set(const Settings& settings);
    /// Changes the value in place: `change(settings)`, then the change is announced.
    void update(const std::function<void(Settings&)>& change);
    void setImageFolder(const QString& folder);
    void setSlideFolder(const QString& folder);

signals:
    void changed(const Settings& settings);

private:
    SettingsStore& mStore;
    Settings mValue;
};

} // namespace slidora
