#pragma once
// Stand-ins the viewer benchmarks give the editor: settings that keep nothing, and a clock the
// benchmark sets, so a measured frame's moment is chosen rather than waited for.

#include "platform/settingsstore.h"
#include "slideshow/playback/tickclock.h"

#include <cstdint>
#include <optional>

namespace slidora::bench {

class NoSettings : public SettingsStore {
public:
    std::optional<QString> readString(const QString&) const override { return std::nullopt; }
    void writeString(const QString&, const QString&) override {}
    void remove(const QString&) override {}
    SettingsSyncResult sync() override { return {}; }
};

class BenchClock : public TickClock {
public:
    std::int32_t tickCount() override { return now; }
    std::int32_t now = 0;
};

} // namespace slidora::bench
