#pragma once
// A settings store held in memory, for tests of code that reads and writes settings.

#include "platform/settingsstore.h"

#include <QMap>

namespace slidora {

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<QString> readString(const QString& name) const override {
        const auto it = mValues.constFind(name);
        if (it == mValues.constEnd()) return std::nullopt;
        return *it;
    }
    void writeString(const QString& name, const QString& value) override {
        mValues.insert(name, value);
    }
    void remove(const QString& name) override { mValues.remove(name); }
    SettingsSyncResult sync() override {
        ++mSyncCount;
        return mSyncResult;
    }

    /// Everything written so far, by name.
    const QMap<QString, QString>& values() const { return mValues; }
    int syncCount() const { return mSyncCount; }
    /// What the next sync() reports, to test how callers take a failed write.
    void setSyncResult(SettingsSyncResult result) { mSyncResult = std::move(result); }

private:
    QMap<QString, QString> mValues;
    SettingsSyncResult mSyncResult;
    int mSyncCount = 0;
};

} // namespace slidora
