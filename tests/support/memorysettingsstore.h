#pragma once
// A settings store held in memory for tests: its values and the order of its operations are
// open to the test, and a failed write to disk can be staged.

#include "platform/settingsstore.h"

#include <QMap>
#include <QStringList>

namespace slidora::test {

class MemorySettingsStore final : public SettingsStore {
public:
    QMap<QString, QString> values;
    QStringList log;
    /// What sync() reports: set `ok = false` to see how callers take a failed write.
    SettingsSyncResult syncResult;

    std::optional<QString> readString(const QString& name) const override {
        const auto it = values.constFind(name);
        if (it == values.constEnd()) return std::nullopt;
        return *it;
    }
    void writeString(const QString& name, const QString& value) override {
        values[name] = value;
        log << "write " + name + "=" + value;
    }
    void remove(const QString& name) override {
        values.remove(name);
        log << "remove " + name;
    }
    SettingsSyncResult sync() override {
        log << "sync";
        return syncResult;
    }
};

} // namespace slidora::test
