/*
 * Keeps settings in a map and logs writes, removals and syncs in call order, so a test can seed
 * values, read them back and check what happened last.
 */
#pragma once
// A settings store in memory that records the order of its operations.

#include "platform/settingsstore.h"

#include <QMap>
#include <QStringList>

namespace slidora::test {

class MemorySettingsStore : public SettingsStore {
public:
    QMap<QString, QString> values;
    QStringList log;

    // A missing name gives nothing, a stored empty string gives that string. Reads are not logged.
    std::optional<QString> readString(const QString& name) const override {
        if (!values.contains(name)) return std::nullopt;
        return values.value(name);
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
        return {};
    }
};

} // namespace slidora::test
