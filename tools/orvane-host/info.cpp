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

std::string quoted(const char* s) {
    if (!s) return "(null)";
    std::string out(1, '"');
    out.append(s).push_back('"');
    return out;
}

// Shortest text that reads back as the same double.
std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", v);
    return buf;
}

std::string version(const clap_version_t& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

std::string param_flag_names(uint32_t flags) {
    static const std::pair<uint32_t, const char*> names[] = {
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
    uint32_t known = 0;
    for (const auto& [bit, name] : names) {
        known |= bit;
        if (flags & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    }
    if (flags & ~known) out += (out.empty() ? "" : ", ") + std::string("other ") + hex(flags & ~known);
    return out;
}

std::string port_flag_names(uint32_t flags) {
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

std::string text_or_failure(const hostkit::Instance& inst, clap_id id, double v) {
    const auto t = inst.text(id, v);
    return t ? quoted(t->c_str()) : "(value_to_text failed)";
}

void print_descriptor(const clap_plugin_descriptor_t& d, std::ostream& out) {
    out << "  clap version: " << version(d.clap_version) << "\n"
        << "  id:           " << quoted(d.id) << "\n"
        << "  name:         " << quoted(d.name) << "\n"
        << "  vendor:       " << quoted(d.vendor) << "\n"
        << "  url:          " << quoted(d.url) << "\n"
        << "  manual url:   " << quoted(d.manual_url) << "\n"
        << "  support url:  " << quoted(d.support_url) << "\n"
        << "  version:      " << quoted(d.version) << "\n"
        << "  description:  " << quoted(d.description) << "\n"
        << "  features:    ";
    size_t n = 0;
    for (const char* const* f = d.features; f && *f; ++f, ++n) out << " " << quoted(*f);
    out << (n ? "" : " (none)") << "\n";
}

void print_extensions(const hostkit::Instance& inst, std::ostream& out) {
    out << "  extensions:  ";
    for (const char* id : kKnownExtensions)
        if (inst.extension(id)) out << " " << id;
    out << "\n  not offered: ";
    for (const char* id : kKnownExtensions)
        if (!inst.extension(id)) out << " " << id;
    out << "\n";
}

void print_params(const hostkit::Instance& inst, std::ostream& out) {
    if (!inst.params()) {
        out << "  parameters: none (no clap.params)\n";
        return;
    }
    const auto infos = inst.param_infos();
    out << "  parameters: " << infos.size() << "\n";
    for (const clap_param_info_t& p : infos) {
        out << "    [" << p.id << "] " << quoted(p.name) << "\n"
            << "        flags:   " << hex(p.flags) << " (" << param_flag_names(p.flags) << ")\n"
            << "        range:   " << number(p.min_value) << " .. " << number(p.max_value) << ", default "
            << number(p.default_value) << "\n"
            << "        module:  " << quoted(p.module) << "\n"
            << "        texts:   default " << text_or_failure(inst, p.id, p.default_value) << ", min "
            << text_or_failure(inst, p.id, p.min_value) << ", max " << text_or_failure(inst, p.id, p.max_value) << "\n";
        if (const auto v = inst.value(p.id)) out << "        value:   " << number(*v) << "\n";
    }
}

void print_ports(const hostkit::Instance& inst, std::ostream& out) {
    const auto* ports = inst.audio_ports();
    if (!ports) {
        out << "    audio ports: none (no clap.audio-ports)\n";
        return;
    }
    for (bool input : {true, false}) {
        const uint32_t n = ports->count(inst.clap(), input);
        for (uint32_t i = 0; i < n; ++i) {
            clap_audio_port_info_t p{};
            out << "    " << (input ? "input " : "output") << " port " << i << ": ";
            if (!ports->get(inst.clap(), i, input, &p)) {
                out << "(get failed)\n";
                continue;
            }
            out << "id " << p.id << ", " << quoted(p.name) << ", " << p.channel_count << " ch "
                << (p.port_type ? p.port_type : "(no type)") << ", flags " << hex(p.flags) << " ("
                << port_flag_names(p.flags) << "), in-place pair "
                << (p.in_place_pair == CLAP_INVALID_ID ? std::string("none") : std::to_string(p.in_place_pair)) << "\n";
        }
        if (n == 0) out << "    " << (input ? "input " : "output") << " ports: none\n";
    }
}

void print_port_configs(const hostkit::Instance& inst, std::ostream& out) {
    const auto* configs = inst.audio_ports_config();
    if (!configs) {
        out << "  audio ports (no clap.audio-ports-config):\n";
        print_ports(inst, out);
        return;
    }
    const uint32_t n = configs->count(inst.clap());
    out << "  audio port configurations: " << n << "\n";
    for (uint32_t i = 0; i < n; ++i) {
        clap_audio_ports_config_t c{};
        if (!configs->get(inst.clap(), i, &c)) {
            out << "    [" << i << "] (get failed)\n";
            continue;
        }
        out << "  [" << c.id << "] " << quoted(c.name) << ": " << c.input_port_count << " in, " << c.output_port_count
            << " out";
        if (c.has_main_input)
            out << ", main input " << c.main_input_channel_count << " ch "
                << (c.main_input_port_type ? c.main_input_port_type : "(no type)");
        if (c.has_main_output)
            out << ", main output " << c.main_output_channel_count << " ch "
                << (c.main_output_port_type ? c.main_output_port_type : "(no type)");
        out << "\n";
        if (configs->select(inst.clap(), c.id))
            print_ports(inst, out);
        else
            out << "    (select failed)\n";
    }
    if (n > 0) {
        clap_audio_ports_config_t first{};
        if (configs->get(inst.clap(), 0, &first)) configs->select(inst.clap(), first.id);
    }
}

void print_latency_and_tail(hostkit::Instance& inst, std::ostream& out) {
    // Latency is only defined while active; ask at a common rate and block size.
    constexpr double kRate = 48000.0;
    constexpr uint32_t kBlock = 512;
    if (!inst.activate(kRate, 1, kBlock)) {
        out << "  latency:      unknown (activation at 48000 Hz failed)\n";
        return;
    }
    const auto* latency = inst.latency();
    const auto* tail = inst.tail();
    out << "  latency:      "
        << (latency ? std::to_string(latency->get(inst.clap())) + " samples" : std::string("(no clap.latency)"))
        << " at 48000 Hz\n";
    const uint32_t t = tail ? tail->get(inst.clap()) : 0;
    out << "  tail:         "
        << (!tail             ? std::string("(no clap.tail)")
            : t == UINT32_MAX ? std::string("infinite")
                              : std::to_string(t) + " samples")
        << "\n";
    inst.deactivate();
}

}  // namespace

void run_info(const InfoArgs& args, std::ostream& out) {
    hostkit::Library library(args.plugin);
    out << "library:      " << library.path() << "\n"
        << "clap_entry:   CLAP " << version(library.entry()->clap_version) << "\n";
    const uint32_t count = library.plugin_count();
    out << "plug-ins:     " << count << "\n";
    for (uint32_t i = 0; i < count; ++i) {
        const clap_plugin_descriptor_t* d = library.descriptor(i);
        out << "\nplug-in " << i << "\n";
        if (!d) {
            out << "  (no descriptor)\n";
            continue;
        }
        print_descriptor(*d, out);
        hostkit::TestHost host;
        hostkit::Instance inst(library, host, d->id ? d->id : "");
        if (!inst.init()) {
            out << "  (init failed)\n";
            continue;
        }
        print_extensions(inst, out);
        print_params(inst, out);
        print_port_configs(inst, out);
        print_latency_and_tail(inst, out);
    }
}

}  // namespace orvane_host
