// A stub that plays another local user's part between unpacking and starting the player: it
// moves the fresh folder away and puts a folder of the same name in its place, holding an
// intruder program under the player's name that would record that it ran.

#include "platform/stub/stubrun.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    slidora::stub::StubHooks hooks;
    hooks.beforeStart = [](const fs::path& folder) {
        fs::rename(folder, fs::path(folder.string() + ".moved"));
        fs::create_directory(folder);
        for (const char* name : {"SHOW.EXE", "show.exe"}) {
            const fs::path intruder = folder / name;
            std::ofstream(intruder) << "#!/bin/sh\ntouch \"$SLIDORA_STUB_RECORD.intruder\"\n";
            ::chmod(intruder.c_str(), 0755);
        }
    };
    return slidora::stub::runStub(argc, argv, hooks);
}
