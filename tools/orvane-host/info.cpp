/*
 * Prints a readable report on a CLAP library and each plug-in in it. RunInfo loads the library,
 * prints each descriptor, then creates and initialises an instance and passes it to the Print
 * functions. Their order matters: port configurations are selected while the plug-in is inactive,
 * and activation for latency and tail comes last. Failures of single queries are written into the
 * report, and the rest of it still follows.
 */
#include "info.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "hostkit/hostkit.h"

namespace orvane_host {

namespace {

// Every extension id worth asking about: those a bus effect may offer, and some it should not.
constexpr const char* kKnownExtensions[] = {
    CLAP_EXT_AUDIO_PORTS,
    CLAP_EXT_AUDIO_PORTS_CONFIG,
    CLAP_EXT_AUDIO_PORTS_CONFIG_INFO,
    CLAP_EXT_GAIN_ADJUSTMENT_METERING,
    CLAP_EXT_GUI,
    CLAP_EXT_LATENCY,
    CLAP_EXT_PARAMS,
    CLAP_EXT_POSIX_FD_SUPPORT,
    CLAP_EXT_RENDER,
    CLAP_EXT_STATE,
    CLAP_EXT_STATE_CONTEXT,
    CLAP_EXT_TAIL,
    CLAP_EXT_TIMER_SUPPORT,
    CLAP_EXT_NOTE_PORTS,
    "clap.audio-ports-activation/2",
    "clap.configurable-audio-ports/1",
    "clap.context-menu/1",
    "clap.note-name",
    "clap.param-indication/4",
    CLAP_EXT_PRESET_LOAD,
    CLAP_EXT_REMOTE_CONTROLS,
    "clap.surround/4",
    "clap.ambisonic/3",
    "clap.thread-pool",
    "clap.track-info/1",
    "clap.voice-info",
};

std::string Quoted(const char* s) {
    // A null pointer is shown without quotes, which tells it apart from a real string reading
    // "(null)".
    if (!s) return "(null)";
    std::string out(1, '"');
    out.append(s).push_back('"');
    return out;
}

// Shortest text that reads back as the same double.
std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars adds no terminating zero, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}

std::string Hex(uint32_t v) {
    char buf[16];
    // Pads to at least four digits: 5 gives "0x0005". A full 32-bit value takes eight digits and
    // still fits the buffer.
    std::snprintf(buf, sizeof buf, "0x%04x", v);
    return buf;
}

std::string Version(const clap_version_t& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

std::string ParamFlagNames(uint32_t flags) {
    static const std::pair<uint32_t, const char*> kNames[] = {
        {CLAP_PARAM_IS_STEPPED, "stepped"},
        {CLAP_PARAM_IS_PERIODIC, "periodic"},
        {CLAP_PARAM_IS_HIDDEN, "hidden"},
        {CLAP_PARAM_IS_READONLY, "read-only"},
        {CLAP_PARAM_IS_BYPASS, "bypass"},
        {CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
        {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
        {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
        {CLAP_PARAM_IS_ENUM, "enum"},
    };
    std::string out;
    // Gathers every bit the table has a name for, so that leftover bits can be reported instead of
    // lost. A flag value with only bit 20 set, which is not in the table, prints as "other
    // 0x100000".
    uint32_t known = 0;
    for (const auto& [bit, name] : kNames) {
        known |= bit;
        if (flags & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    }
    if (flags & ~known) out += (out.empty() ? "" : ", ") + std::string("other ") + Hex(flags & ~known);
    return out;
}

std::string PortFlagNames(uint32_t flags) {
    // Unlike ParamFlagNames, this leaves out bits it has no name for; PrintPorts shows the raw
    // value beside the names, so they remain visible there.
    std::string out;
    auto add = [&](uint32_t bit, const char* name) {
        if (flags & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    };
    add(CLAP_AUDIO_PORT_IS_MAIN, "main");
    add(CLAP_AUDIO_PORT_SUPPORTS_64BITS, "64-bit");
    add(CLAP_AUDIO_PORT_PREFERS_64BITS, "prefers 64-bit");
    add(CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, "common sample size");
    return out;
}

std::string TextOrFailure(const hostkit::Instance& inst, clap_id id, double v) {
    // Asks the plug-in itself to format the value, so the report shows its own wording or the fact
    // that it gave none.
    const auto t = inst.Text(id, v);
    return t ? Quoted(t->c_str()) : "(value_to_text failed)";
}

void PrintDescriptor(const clap_plugin_descriptor_t& d, std::ostream& out) {
    out << "  clap version: " << Version(d.clap_version) << "\n"
        << "  id:           " << Quoted(d.id) << "\n"
        << "  name:         " << Quoted(d.name) << "\n"
        << "  vendor:       " << Quoted(d.vendor) << "\n"
        << "  url:          " << Quoted(d.url) << "\n"
        << "  manual url:   " << Quoted(d.manual_url) << "\n"
        << "  support url:  " << Quoted(d.support_url) << "\n"
        << "  version:      " << Quoted(d.version) << "\n"
        << "  description:  " << Quoted(d.description) << "\n"
        << "  features:    ";
    size_t n = 0;
    // The feature list ends with a null pointer, and the list pointer may itself be null. The
    // count serves only to print "(none)" when nothing was listed.
    for (const char* const* f = d.features; f && *f; ++f, ++n) out << " " << Quoted(*f);
    out << (n ? "" : " (none)") << "\n";
}

void PrintExtensions(const hostkit::Instance& inst, std::ostream& out) {
    out << "  extensions:  ";
    // Two passes over the same table split it into offered and missing ids. An extension that is
    // not in the table appears in neither line, so a new id has to be added there to be reported.
    for (const char* id : kKnownExtensions)
        if (inst.Extension(id)) out << " " << id;
    out << "\n  not offered: ";
    for (const char* id : kKnownExtensions)
        if (!inst.Extension(id)) out << " " << id;
    out << "\n";
}

void PrintParams(const hostkit::Instance& inst, std::ostream& out) {
    if (!inst.Params()) {
        out << "  parameters: none (no clap.params)\n";
        return;
    }
    // The infos are fetched once, and the count printed is the number actually obtained.
    const auto infos = inst.ParamInfos();
    out << "  parameters: " << infos.size() << "\n";
    for (const clap_param_info_t& p : infos) {
        out << "    [" << p.id << "] " << Quoted(p.name) << "\n"
            << "        flags:   " << Hex(p.flags) << " (" << ParamFlagNames(p.flags) << ")\n"
            << "        range:   " << Number(p.min_value) << " .. " << Number(p.max_value) << ", default "
            << Number(p.default_value) << "\n"
            << "        module:  " << Quoted(p.module) << "\n"
            << "        texts:   default " << TextOrFailure(inst, p.id, p.default_value) << ", min "
            << TextOrFailure(inst, p.id, p.min_value) << ", max " << TextOrFailure(inst, p.id, p.max_value) << "\n";
        // The line is left out when the plug-in gives no current value.
        if (const auto v = inst.Value(p.id)) out << "        value:   " << Number(*v) << "\n";
    }
}

// Lists the ports of whichever configuration is selected at the moment, so PrintPortConfigs calls
// it after each successful select.
void PrintPorts(const hostkit::Instance& inst, std::ostream& out) {
    const auto* ports = inst.AudioPorts();
    if (!ports) {
        out << "    audio ports: none (no clap.audio-ports)\n";
        return;
    }
    for (bool input : {true, false}) {
        const uint32_t n = ports->count(inst.Clap(), input);
        for (uint32_t i = 0; i < n; ++i) {
            // Cleared for each port, so fields the plug-in does not fill in read as zero or null;
            // the port type is checked for null below.
            clap_audio_port_info_t p{};
            out << "    " << (input ? "input " : "output") << " port " << i << ": ";
            if (!ports->get(inst.Clap(), i, input, &p)) {
                // The start of the line is already printed, so the failure finishes it and the
                // loop goes on with the next port.
                out << "(get failed)\n";
                continue;
            }
            out << "id " << p.id << ", " << Quoted(p.name) << ", " << p.channel_count << " ch "
                << (p.port_type ? p.port_type : "(no type)") << ", flags " << Hex(p.flags) << " ("
                << PortFlagNames(p.flags) << "), in-place pair "
                << (p.in_place_pair == CLAP_INVALID_ID ? std::string("none") : std::to_string(p.in_place_pair)) << "\n";
        }
        if (n == 0) out << "    " << (input ? "input " : "output") << " ports: none\n";
    }
}

void PrintPortConfigs(const hostkit::Instance& inst, std::ostream& out) {
    const auto* configs = inst.AudioPortsConfig();
    // Without the configuration extension there is just one layout to show, so the ports are
    // listed directly.
    if (!configs) {
        out << "  audio ports (no clap.audio-ports-config):\n";
        PrintPorts(inst, out);
        return;
    }
    const uint32_t n = configs->count(inst.Clap());
    out << "  audio port configurations: " << n << "\n";
    for (uint32_t i = 0; i < n; ++i) {
        clap_audio_ports_config_t c{};
        if (!configs->get(inst.Clap(), i, &c)) {
            out << "    [" << i << "] (get failed)\n";
            continue;
        }
        out << "  [" << c.id << "] " << Quoted(c.name) << ": " << c.input_port_count << " in, " << c.output_port_count
            << " out";
        // The main port's channel count and type are printed only when the plug-in says it has
        // such a port.
        if (c.has_main_input)
            out << ", main input " << c.main_input_channel_count << " ch "
                << (c.main_input_port_type ? c.main_input_port_type : "(no type)");
        if (c.has_main_output)
            out << ", main output " << c.main_output_channel_count << " ch "
                << (c.main_output_port_type ? c.main_output_port_type : "(no type)");
        out << "\n";
        // CLAP allows select only while the plug-in is deactivated, so this must stay ahead of the
        // activation in PrintLatencyAndTail.
        if (configs->select(inst.Clap(), c.id))
            PrintPorts(inst, out);
        else
            out << "    (select failed)\n";
    }
    // The loop leaves the last accepted configuration selected. Going back to the first one means
    // latency and tail are asked for in that layout, not in whichever came last.
    if (n > 0) {
        clap_audio_ports_config_t first{};
        if (configs->get(inst.Clap(), 0, &first)) configs->select(inst.Clap(), first.id);
    }
}

void PrintLatencyAndTail(hostkit::Instance& inst, std::ostream& out) {
    // Latency is only defined while active; ask at a common rate and block size.
    constexpr double kRate = 48000.0;
    constexpr uint32_t kBlock = 512;
    // Allows blocks of 1 to 512 frames. On failure nothing was activated, so the early return
    // needs no Deactivate.
    if (!inst.Activate(kRate, 1, kBlock)) {
        out << "  latency:      unknown (activation at 48000 Hz failed)\n";
        return;
    }
    const auto* latency = inst.Latency();
    const auto* tail = inst.Tail();
    out << "  latency:      "
        << (latency ? std::to_string(latency->get(inst.Clap())) + " samples" : std::string("(no clap.latency)"))
        << " at 48000 Hz\n";
    // The 0 is only a filler for a missing extension. The output below tests for that case first,
    // so it is not mistaken for a plug-in that reports no tail.
    const uint32_t t = tail ? tail->get(inst.Clap()) : 0;
    out << "  tail:         "
        << (!tail             ? std::string("(no clap.tail)")
            : t == UINT32_MAX ? std::string("infinite")
                              : std::to_string(t) + " samples")
        << "\n";
    // Balances the successful Activate above, so the instance is inactive again when RunInfo lets
    // go of it.
    inst.Deactivate();
}

}  // namespace

void RunInfo(const InfoArgs& args, std::ostream& out) {
    hostkit::Library library(args.plugin);
    out << "library:      " << library.Path() << "\n"
        << "clap_entry:   CLAP " << Version(library.Entry()->clap_version) << "\n";
    const uint32_t count = library.PluginCount();
    out << "plug-ins:     " << count << "\n";
    for (uint32_t i = 0; i < count; ++i) {
        const clap_plugin_descriptor_t* d = library.Descriptor(i);
        out << "\nplug-in " << i << "\n";
        // A missing descriptor or a failed init skips only this plug-in, and the loop carries on
        // with the next.
        if (!d) {
            out << "  (no descriptor)\n";
            continue;
        }
        PrintDescriptor(*d, out);
        // Declared before the instance, as is the library, because locals are destroyed in reverse
        // order and both must outlive it.
        hostkit::TestHost host;
        hostkit::Instance inst(library, host, d->id ? d->id : "");
        if (!inst.Init()) {
            out << "  (init failed)\n";
            continue;
        }
        PrintExtensions(inst, out);
        PrintParams(inst, out);
        PrintPortConfigs(inst, out);
        PrintLatencyAndTail(inst, out);
    }
}

}  // namespace orvane_host
