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
        const Command cmd = parse_command_line(args);
        switch (cmd.kind) {
            case Command::Kind::Help:
                std::cout << usage();
                return 0;
            case Command::Kind::Info:
                run_info(cmd.info, std::cout);
                return 0;
            case Command::Kind::Presets:
                run_presets(cmd.info, std::cout);
                return 0;
            case Command::Kind::Process:
                run_process(cmd.process, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
                return 0;
            case Command::Kind::Snapshot:
                run_snapshot(cmd.snapshot, std::cout);
                return 0;
        }
    } catch (const UsageError& e) {
        std::cerr << "orvane-host: " << e.what() << "\n" << usage();
        return 2;
    } catch (const hostkit::Error& e) {
        std::cerr << "orvane-host: error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "orvane-host: internal error: " << e.what() << "\n";
        return 1;
    }
    return 1;
}
