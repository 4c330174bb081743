// orvane-host: a command-line CLAP host for inspecting a plug-in and rendering files through it.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "hostkit/error.h"
#include "info.h"
#include "presets.h"
#include "render.h"
#include "snapshot.h"

int main(int argc, char** argv) {
    using namespace orvane_host;
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const Command cmd = ParseCommandLine(args);
        switch (cmd.kind) {
            case Command::EKind::Help:
                std::cout << Usage();
                return 0;
            case Command::EKind::Info:
                RunInfo(cmd.info, std::cout);
                return 0;
            case Command::EKind::Presets:
                RunPresets(cmd.info, std::cout);
                return 0;
            case Command::EKind::Process:
                // The progress line redraws itself in place, so it is wanted only when stderr is a
                // terminal and not a log or a pipe.
                RunProcess(cmd.process, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
                return 0;
            case Command::EKind::Snapshot:
                RunSnapshot(cmd.snapshot, std::cout);
                return 0;
        }
    } catch (const UsageError& e) {
        // Exit status 2 means the command line was wrong and the usage text follows; 1 means the
        // command itself failed, so scripts can tell them apart.
        std::cerr << "orvane-host: " << e.what() << "\n" << Usage();
        return 2;
    } catch (const hostkit::Error& e) {
        std::cerr << "orvane-host: error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "orvane-host: internal error: " << e.what() << "\n";
        return 1;
    }
    // Each listed kind returns from its case, so this is reached only with a kind the switch does
    // not name, and it counts as failure.
    return 1;
}
