// Feeds arbitrary bytes to the editor as its settings file: the INI store reads them, the
// eight values and the window placement are read as at start, and the placement is fitted to
// two screens. Checks: folder values are never longer than a folder setting may be; a stored
// placement is within its limits, and once fitted lies on a screen at no less than the
// window's smallest size; what was read, written to a new file and read again, is the same.
#include "scratchfolder.h"
#include "editor/shell/settings.h"
#include "platform/settingsstore.h"

#include <QFile>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace slidora;

void check(bool condition) {
    if (!condition) std::abort();
}

const QString StartFolder = QStringLiteral("/start");
const QList<QRect> Screens = {QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)};
constexpr QSize Minimum{640, 480};

const std::filesystem::path& scratchFolder() { return slidora::fuzz::scratchFolder("settings"); }

QString writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    const QString path = QString::fromStdString((scratchFolder() / name).string());
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    return path;
}

void checkPlacement(const WindowPlacement& placement) {
    const QRect r = placement.normal;
    check(r.width() >= 1 && r.width() <= 32767 && r.height() >= 1 && r.height() <= 32767);
    const std::optional<WindowPlacement> fitted = fitWindowPlacement(placement, Screens, Minimum);
    if (!fitted) return;
    check(fitted->maximized == placement.maximized);
    check(fitted->normal.width() >= Minimum.width() && fitted->normal.height() >= Minimum.height());
    bool onAScreen = false;
    for (const QRect& screen : Screens) onAScreen = onAScreen || screen.contains(fitted->normal);
    check(onAScreen);
    check(parseWindowPlacement(windowPlacementText(*fitted)) == fitted);
}

bool same(const Settings& a, const Settings& b) {
    return a.imageFolder == b.imageFolder && a.slideFolder == b.slideFolder &&
           a.defaultDelay == b.defaultDelay && a.holdSlideForAudio == b.holdSlideForAudio &&
           a.showTextOnEachSlide == b.showTextOnEachSlide &&
           a.showSlideControls == b.showSlideControls && a.loopSlideShow == b.loopSlideShow &&
           a.hideEditor == b.hideEditor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Settings read;
    {
        const IniSettingsStore store(writeFile("Slidora.conf", data, size));
        read = readSettings(store, StartFolder);
        if (const std::optional<WindowPlacement> placement = readWindowPlacement(store))
            checkPlacement(*placement);
    }
    check(read.imageFolder.size() <= 255 && read.slideFolder.size() <= 255);
    check(!read.imageFolder.isEmpty() && !read.slideFolder.isEmpty());

    const QString again = writeFile("Again.conf", nullptr, 0);
    {
        IniSettingsStore store(again);
        check(writeSettings(store, read).ok);
    }
    const IniSettingsStore store(again);
    check(same(readSettings(store, StartFolder), read));
    return 0;
}
