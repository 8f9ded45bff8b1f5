#pragma once
// Where the editor keeps its named string values between runs. The editor reads them once
// at start and writes them back at exit; how the values are parsed is the editor's business.

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace slidora {

/// Outcome of flushing a store to where it keeps its values.
struct SettingsSyncResult {
    bool ok = true;
    QString message; ///< why the values could not be kept, when !ok
};

/// A flat set of named string values. Names are spelled as the editor spells them, spaces
/// included ("IMAGE DIRECTORY"); they must not contain '/' or '\'. Not thread-safe: use a
/// store from one thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// The value called `name`, or nothing when there is none (an empty value is a value).
    virtual std::optional<QString> readString(const QString& name) const = 0;
    virtual void writeString(const QString& name, const QString& value) = 0;
    /// Removing a value that does not exist does nothing.
    virtual void remove(const QString& name) = 0;
    /// Makes every write and removal so far permanent.
    virtual SettingsSyncResult sync() = 0;
};

/// The store as an INI file, by default in the user's configuration folder
/// ($XDG_CONFIG_HOME, else ~/.config): TolvaneImaging/Slidora.conf, values in the section
/// [Slidora]. Values are written to the file on sync() and when the store is destroyed.
class IniSettingsStore final : public SettingsStore {
public:
    /// Uses defaultFilePath().
    IniSettingsStore();
    explicit IniSettingsStore(const QString& filePath);
    ~IniSettingsStore() override;

    IniSettingsStore(const IniSettingsStore&) = delete;
    IniSettingsStore& operator=(const IniSettingsStore&) = delete;

    /// The file the editor uses, read from the environment on each call. Under Qt's test mode
    /// (QStandardPaths::setTestModeEnabled) it lies in Qt's sandbox, not in the user's folder.
    static QString defaultFilePath();

    QString filePath() const;

    std::optional<QString> readString(const QString& name) const override;
    void writeString(const QString& name, const QString& value) override;
    void remove(const QString& name) override;
    SettingsSyncResult sync() override;

private:
    QString keyFor(const QString& name) const;

    std::unique_ptr<QSettings> mSettings;
};

} // namespace slidora
