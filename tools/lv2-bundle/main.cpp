// Writes the description files of Orvane's LV2 bundle (manifest.ttl and Orvane.ttl) into a folder,
// from the parameter table and the port layout the plug-in itself uses, so that ranges, defaults and
// units cannot drift from the binary.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "plugin/LV2Bundle.h"
#include "plugin/Parameters.h"

namespace {

// A Turtle decimal: the shortest text that reads back as the same double, always with a point.
std::string Decimal(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    std::string s(text, written.ptr);
    // A whole number such as 3 comes out of to_chars as "3" and becomes "3.0", while "0.5" already
    // has its point and stays. Text with an exponent is left alone too, since a suffix after the
    // exponent would spoil the number.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The units vocabulary's unit for a parameter's unit text; empty for none it has.
const char* StandardUnit(const char* unit) {
    // The comparison is exact and case-sensitive. No match gives an empty string rather than null,
    // because WriteParamPort looks at the first character without a null check.
    if (!std::strcmp(unit, "dB")) return "units:db";
    if (!std::strcmp(unit, "ms")) return "units:ms";
    if (!std::strcmp(unit, "Hz")) return "units:hz";
    if (!std::strcmp(unit, "%")) return "units:pc";
    return "";
}

// Writes only the inside of one port description; PluginDescription supplies the brackets around
// it. The last property is left without a terminator, so whatever follows has to begin with " ;"
// and the caller can close the bracket directly after it.
void WriteParamPort(std::ostream& out, const ParamSpec& p) {
    out << "    a lv2:InputPort, lv2:ControlPort ;\n"
        << "    lv2:index " << orvane::kLV2Layout.Param(p.id) << " ;\n"
        << "    lv2:symbol \"" << orvane::kLV2ParamSymbols[p.id] << "\" ;\n"
        << "    lv2:name \"" << p.name << "\" ;\n"
        << "    lv2:default " << Decimal(p.defaultValue) << " ;\n"
        << "    lv2:minimum " << Decimal(p.min) << " ;\n"
        << "    lv2:maximum " << Decimal(p.max);
    if (p.kind == EParamKind::Continuous) {
        if (const char* unit = StandardUnit(p.unit); *unit) {
            out << " ;\n    units:unit " << unit;
        } else {
            // A unit the vocabulary lacks is described in place. The render format shows one
            // decimal if the parameter's step is below 1 and none otherwise: a unit text of ":1"
            // with step 0.1 gives "%.1f:1".
            out << " ;\n    units:unit [\n        a units:Unit ;\n        rdfs:label \"ratio\" ;\n"
                << "        units:symbol \"" << p.unit << "\" ;\n        units:render \"%." << (p.step < 1 ? 1 : 0)
                << "f" << p.unit << "\"\n    ]";
        }
        return;
    }
    // Parameters that are not continuous carry whole numbers. A Choice is shown as an enumeration,
    // and the remaining kinds as a toggle.
    out << " ;\n    lv2:portProperty lv2:integer, "
        << (p.kind == EParamKind::Choice ? "lv2:enumeration" : "lv2:toggled") << " ;\n    lv2:scalePoint ";
    // Exactly two scale points are written, with the values 0.0 and 1.0 labelled by texts[0] and
    // texts[1], so both texts must be present for these parameters.
    for (int v = 0; v < 2; ++v)
        out << (v ? ", " : "") << "[\n        rdfs:label \"" << p.texts[v] << "\" ;\n        rdf:value " << Decimal(v)
            << "\n    ]";
}

// Builds the full text of Orvane.ttl: prefixes, plug-in properties, the port list, then the
// editor. Symbols, indices and URIs come from the shared constants, so they need changing there
// and not in the literals here.
std::string PluginDescription() {
    const iplug::LV2PortLayout& layout = orvane::kLV2Layout;
    std::ostringstream out;
    // This chain ends by opening the bracket of the first port, which the port text below relies
    // on.
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
        << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
        << "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
        << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
        << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
        << "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
        << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n"
        << "<" << orvane::kLV2PluginUri << ">\n"
        << "    a lv2:Plugin, lv2:CompressorPlugin, doap:Project ;\n"
        << "    doap:name \"Orvane\" ;\n"
        << "    doap:maintainer [\n        foaf:name \"Halvendt\"\n    ] ;\n"
        << "    rdfs:comment \"Orvane CLEAN and GLUE stereo bus compressor\" ;\n"
        << "    lv2:minorVersion " << ORVANE_VERSION_MINOR << " ;\n"
        << "    lv2:microVersion " << ORVANE_VERSION_PATCH << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << orvane::kLV2UiUri << "> ;\n"
        << "    lv2:port [\n";
    // The ports are gathered in their own stream so they can be indented together afterwards. Each
    // port but the last ends with "] , [", which closes it and opens the next one, so a port added
    // in between must end the same way.
    std::ostringstream ports;
    for (uint32_t c = 0; c < iplug::LV2PortLayout::kAudioChannels; ++c)
        ports << "    a lv2:InputPort, lv2:AudioPort ;\n    lv2:index " << iplug::LV2PortLayout::kFirstAudioInput + c
              << " ;\n    lv2:symbol \"" << orvane::kLV2AudioInputSymbols[c] << "\" ;\n    lv2:name \"In "
              << (c ? "Right" : "Left") << "\"\n] , [\n";
    for (uint32_t c = 0; c < iplug::LV2PortLayout::kAudioChannels; ++c)
        ports << "    a lv2:OutputPort, lv2:AudioPort ;\n    lv2:index " << iplug::LV2PortLayout::kFirstAudioOutput + c
              << " ;\n    lv2:symbol \"" << orvane::kLV2AudioOutputSymbols[c] << "\" ;\n    lv2:name \"Out "
              << (c ? "Right" : "Left") << "\"\n] , [\n";
    // The port index is looked up from the parameter's id, so the order of this table affects only
    // the order of the text.
    for (const ParamSpec& p : kParamSpecs) {
        WriteParamPort(ports, p);
        ports << "\n] , [\n";
    }
    // Three ports follow the parameters: latency, notify and the delta switch. The switch is
    // written last and ends with "] .", which closes both the port list and the plug-in's
    // statement; a port placed after it would have to take over that ending.
    ports << "    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index " << layout.Latency() << " ;\n"
          << "    lv2:symbol \"" << orvane::kLV2LatencySymbol << "\" ;\n    lv2:name \"Latency\" ;\n"
          << "    lv2:designation lv2:latency ;\n"
          << "    lv2:portProperty lv2:reportsLatency, lv2:integer, pprops:notOnGUI ;\n"
          << "    lv2:minimum 0 ;\n    lv2:maximum 0 ;\n    units:unit units:frame\n] , [\n"
          << "    a lv2:OutputPort, atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n"
          << "    lv2:portProperty lv2:connectionOptional ;\n"
          << "    lv2:index " << layout.Notify() << " ;\n"
          << "    lv2:symbol \"" << orvane::kLV2NotifySymbol << "\" ;\n    lv2:name \"Notify\"\n] , [\n"
          << "    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index " << layout.EditorSwitch() << " ;\n"
          << "    lv2:symbol \"" << orvane::kLV2DeltaSymbol << "\" ;\n    lv2:name \"Delta\" ;\n"
          << "    lv2:portProperty lv2:toggled, lv2:connectionOptional, pprops:notAutomatic, pprops:notOnGUI ;\n"
          << "    lv2:default 0 ;\n    lv2:minimum 0 ;\n    lv2:maximum 1\n] .\n";
    // The ports one level in, under lv2:port.
    std::istringstream lines(ports.str());
    // The text ends in a newline, so getline yields no empty extra line at the end.
    for (std::string line; std::getline(lines, line);) out << "    " << line << "\n";
    // The editor: embedded in the host's window, pumped by the host's idle calls, told the host's
    // scale; meters come as atom events on the notify port.
    out << "\n<" << orvane::kLV2UiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface, ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize, ui:touch, urid:map, opts:options ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface, ui:resize ;\n"
        << "    ui:portNotification [\n        ui:plugin <" << orvane::kLV2PluginUri << "> ;\n"
        << "        lv2:symbol \"" << orvane::kLV2NotifySymbol << "\" ;\n"
        << "        ui:protocol atom:eventTransfer\n    ] .\n";
    return out.str();
}

// An LV2 host reads the manifest first to discover what a bundle holds. It therefore names just
// the types and binaries and points to Orvane.ttl for the rest, a name that has to match the one
// main writes.
std::string Manifest() {
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << orvane::kLV2PluginUri << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << orvane::kLV2Binary << "> ;\n"
        << "    rdfs:seeAlso <Orvane.ttl> .\n\n"
        << "<" << orvane::kLV2UiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <" << orvane::kLV2UiBinary << "> ;\n"
        << "    rdfs:seeAlso <Orvane.ttl> .\n";
    return out.str();
}

// Replaces any existing content of the file. Binary mode keeps the line ends as "\n" on every
// platform.
bool Write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing before the test matters, because buffered text may only reach the disk here. A
    // failed open, write or close leaves the stream in a failed state, so the single check below
    // covers all three.
    file.close();
    if (!file) std::fprintf(stderr, "orvane-lv2-bundle: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

}  // namespace

// Exits with 0 when both files are written, 1 when one cannot be, and 2 for a wrong argument
// count.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane-lv2-bundle BUNDLE_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The second file is not attempted if the first fails. The folder must already exist, since
    // opening a file does not create it.
    return Write(dir + "/manifest.ttl", Manifest()) && Write(dir + "/Orvane.ttl", PluginDescription()) ? 0 : 1;
}
