/*
 * Turns the argument list into a Command, or throws UsageError with a message for the user. One
 * loop separates options from positional arguments and checks the options against the verb;
 * afterwards the positional ones are counted and stored by position. Option values are checked for
 * form and range only, so no file is opened and no parameter name is looked up here.
 */
#include "cli.h"

#include <charconv>

namespace orvane_host {

// The limits and defaults in this text are written out by hand and must follow ParseBlock,
// ParseScale and the initial values in the argument structs.
const char* Usage() {
    return "usage:\n"
           "  orvane-host info PLUGIN.clap\n"
           "  orvane-host presets PLUGIN.clap\n"
           "  orvane-host process PLUGIN.clap IN.wav OUT.wav [options]\n"
           "  orvane-host snapshot PLUGIN.clap OUT.png [--scale S] [--set NAME=VALUE ...] [--audio IN.wav]\n"
           "\n"
           "process options:\n"
           "  --set NAME=VALUE   set a parameter before rendering; NAME is the parameter's name (any case),\n"
           "                     VALUE a number in the parameter's units (-24, 4, 150) or one of its\n"
           "                     value texts (GLUE, on); may be repeated\n"
           "  --block N          frames per process call (default 512)\n"
           "  --state-in FILE    load a saved plug-in state before rendering (--set values apply on top)\n"
           "  --state-out FILE   save the plug-in state after rendering\n"
           "  --preset NAME      load a factory or user preset (after --state-in, before --set)\n"
           "\n"
           "snapshot options (the editor drawn offscreen after a few seconds of audio):\n"
           "  --scale S          draw scale of the editor, 0.65 to 1.5 (default 1)\n"
           "  --set NAME=VALUE   as for process\n"
           "  --audio IN.wav     the audio to play first (default: a generated drum bus, 4.5 s)\n";
}

namespace {

uint32_t ParseBlock(const std::string& text) {
    uint32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Comparing end with the end of the text refuses trailing characters, so "512x" fails instead
    // of passing as 512. A minus sign is refused as well, because the target is unsigned.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 1u << 20)
        throw UsageError("--block needs a frame count from 1 to 1048576, not '" + text + "'");
    return n;
}

double ParseScale(const std::string& text) {
    double s = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), s);
    // The range test is negated so that NaN, which from_chars can read, is refused too; both
    // limits themselves are accepted.
    if (ec != std::errc() || end != text.data() + text.size() || !(s >= 0.65 && s <= 1.5))
        throw UsageError("--scale needs a draw scale from 0.65 to 1.5, not '" + text + "'");
    return s;
}

Setting ParseSetting(const std::string& text) {
    const size_t eq = text.find('=');
    // Only the first equals sign separates, so "A=b=c" gives the name "A" and the value "b=c".
    // Neither side may be empty.
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw UsageError("--set needs NAME=VALUE, not '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
    Command cmd;
    if (args.empty()) throw UsageError("no command given");
    const std::string& verb = args[0];
    // A fresh Command already has the kind Help.
    if (verb == "help" || verb == "--help" || verb == "-h") return cmd;

    std::vector<std::string> positional;
    ProcessArgs& p = cmd.process;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        // Only a leading double dash makes an option, so "-x" and a bare "--" count as positional.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            positional.push_back(arg);
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // "--set=A=-24" splits here into "--set" and "A=-24", and ParseSetting splits the rest.
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Tested before the option check, so it works after any verb, even an unknown one.
        if (arg == "--help") {
            cmd.kind = Command::EKind::Help;
            return cmd;
        }
        // An unknown verb accepts no options, so with one it is reported here and without one at
        // the end of the function.
        const bool known = verb == "process"    ? (arg == "--set" || arg == "--block" || arg == "--state-in" ||
                                                arg == "--state-out" || arg == "--preset")
                           : verb == "snapshot" ? (arg == "--set" || arg == "--scale" || arg == "--audio")
                                                : false;
        if (!known) throw UsageError("unknown option '" + arg + "' for '" + verb + "'");
        if (!inlineValue) {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            // The next argument is taken as the value even if it starts with dashes, which lets
            // negative numbers and odd file names through. Advancing i keeps the loop from reading
            // it again.
            value = args[++i];
        }
        if (verb == "snapshot") {
            SnapshotArgs& s = cmd.snapshot;
            if (arg == "--set")
                s.settings.push_back(ParseSetting(value));
            else if (arg == "--scale")
                s.scale = ParseScale(value);
            else if (value.empty())
                throw UsageError(arg + " needs a file name");
            else
                s.audio = value;
            continue;
        }
        // The check above leaves five possible options, so the final else can only be --state-out.
        // A new option needs its own branch before that. Repeated --set values add up, while for
        // the others the last one wins.
        if (arg == "--set")
            p.settings.push_back(ParseSetting(value));
        else if (arg == "--block")
            p.block = ParseBlock(value);
        else if (arg == "--preset" && value.empty())
            throw UsageError("--preset needs a preset name");
        else if (arg == "--preset")
            p.preset = value;
        else if (value.empty())
            throw UsageError(arg + " needs a file name");
        else if (arg == "--state-in")
            p.stateIn = value;
        else
            p.stateOut = value;
    }

    if (verb == "info") {
        if (positional.size() != 1) throw UsageError("info takes exactly one plug-in path");
        cmd.kind = Command::EKind::Info;
        cmd.info.plugin = positional[0];
        return cmd;
    }
    if (verb == "presets") {
        if (positional.size() != 1) throw UsageError("presets takes exactly one plug-in path");
        cmd.kind = Command::EKind::Presets;
        cmd.info.plugin = positional[0];
        return cmd;
    }
    if (verb == "process") {
        if (positional.size() != 3) throw UsageError("process takes a plug-in path, an input WAV and an output WAV");
        cmd.kind = Command::EKind::Process;
        p.plugin = positional[0];
        p.input = positional[1];
        p.output = positional[2];
        return cmd;
    }
    if (verb == "snapshot") {
        if (positional.size() != 2) throw UsageError("snapshot takes a plug-in path and an output PNG");
        cmd.kind = Command::EKind::Snapshot;
        cmd.snapshot.plugin = positional[0];
        cmd.snapshot.output = positional[1];
        return cmd;
    }
    throw UsageError("unknown command '" + verb + "'");
}

}  // namespace orvane_host
