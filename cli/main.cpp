// slidora-cli: works on show documents without the editor's windows.
#include "cli/commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = slidora::cli::runCommandLine(args, std::cout, std::cerr);
    // A full disk or closed pipe must not pass for a complete listing.
    if (!std::cout.flush()) {
        std::cerr << "slidora-cli: cannot write the output\n";
        return slidora::cli::ExitFailure;
    }
    return code;
}
