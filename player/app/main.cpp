// The stand-alone player: plays the show unpacked beside it, then removes the unpacked folder.
// Started by the bundle's stub in the folder it unpacked; without a slide list and image data
// beside it, it ends at once, silently, with exit code 0. A stub may start it while the show is
// still being unpacked (see platform/stub/playerhandover.h): it then starts the toolkit and
// waits for the stub's word before it looks at the show.

#include "desktop/applicationicon.h"
#include "player/app/folderremoval.h"
#include "player/app/playerwindow.h"
#include "player/app/showfolder.h"
#include "player/imageview/imaginglibraryimports.h"
#include "platform/stub/playerhandover.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

/// Tells the stub that this player waits for its word, so that it may be started before the
/// show is unpacked.
[[gnu::used]] extern const char slidoraPlayerHandOverMark[] = SLIDORA_PLAYER_HANDOVER_MARK;

namespace {

/// The folder of the player's own program file.
std::filesystem::path programFolder(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = std::filesystem::absolute(argv0 != nullptr ? argv0 : ".", error);
    return self.parent_path();
}

/// Removes the unpacked folder after the player has gone, on every way out of main.
class FolderCleanup {
public:
    explicit FolderCleanup(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    ~FolderCleanup() { slidora::player::scheduleFolderRemoval(mFolder, ::getpid()); }
    FolderCleanup(const FolderCleanup&) = delete;
    FolderCleanup& operator=(const FolderCleanup&) = delete;

private:
    std::filesystem::path mFolder;
};

bool showFilesPresent(const std::filesystem::path& folder) {
    return slidora::player::findInFolder(folder, slidora::player::SlideListName) &&
           slidora::player::findInFolder(folder, slidora::player::ImageDataName);
}

/// For the start-up benchmark only: when SLIDORA_BENCH_FIRST_SLIDE names a file, the moment the
/// first slide is on screen (CLOCK_MONOTONIC, nanoseconds) is appended to it as a line.
void markFirstSlideForBenchmark(slidora::PlayerWindow& window) {
    const QByteArray mark = qgetenv("SLIDORA_BENCH_FIRST_SLIDE");
    qunsetenv("SLIDORA_BENCH_FIRST_SLIDE");
    if (mark.isEmpty()) return;
    QObject::connect(&window, &slidora::ShowWindow::slideDisplayed, &window, [mark, done = false](int) mutable {
        if (done) return;
        done = true;
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const int fd = ::open(mark.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return;
        const std::string line = "first-slide " + std::to_string(std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
        ::close(fd);
    });
}

int quitPipe[2] = {-1, -1};
bool quitRequested = false;

void requestQuit(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
}

/// A session that ends, or a terminal's Ctrl+C, closes the windows as the user would and
/// leaves every event loop, also that of a message shown before the show's window, so that
/// main() returns and the unpacked folder is still removed.
void quitOnTerminationSignals(QApplication& app) {
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        quitRequested = true;
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace slidora;
    const std::filesystem::path folder = programFolder(argc > 0 ? argv[0] : nullptr);
    FolderCleanup cleanup(folder);
    const std::optional<int> handOver = stub::takeHandOverDescriptor();
    if (!handOver && !showFilesPresent(folder)) return 0;
    // Names too long for the library are given relative to the show folder.
    std::error_code error;
    std::filesystem::current_path(folder, error);

    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    QApplication::setApplicationName("slidora2");
    QApplication::setApplicationDisplayName("Tolvane Slidora");
    QApplication::setWindowIcon(applicationIcon());
    // Started early by the stub: the toolkit is up, and the show is looked at once it is out.
    if (handOver && (!stub::awaitUnpacked(*handOver, quitPipe[0]) || quitRequested ||
                     !showFilesPresent(folder)))
        return 0;

    const auto libraryFile = player::findInFolder(folder, IM_LIBRARY_FILE_NAME);
    ImagingLibraryBinding binding = ImagingLibraryImports::bindFile(
        libraryFile.value_or(folder / IM_LIBRARY_FILE_NAME));
    if (!binding.library) {
        const QString message = QString("The imaging library cannot be loaded: %1")
                                    .arg(QString::fromStdString(binding.error));
        std::fprintf(stderr, "slidora2: %s\n", message.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, "Tolvane Slidora", message);
        return 1;
    }

    int status = 0;
    {
        PlayerWindow window(*binding.library, folder);
        if (quitRequested) return 0; // during a message the window showed while it was made
        markFirstSlideForBenchmark(window);
        window.show();
        status = QApplication::exec();
    }
    return status;
}
