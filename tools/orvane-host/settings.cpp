/*
 * Turns name and value texts from the command line into parameter ids and host values. Names are
 * matched against the plug-in's parameter list, then stepped parameters are looked up among their
 * choices while continuous ones are checked against the displayed range and parsed by the plug-in.
 * The plug-in's own texts define units and limits, so this code needs no knowledge of individual
 * parameters. Nothing is sent from here; the caller gets the full list or an exception.
 */
#include "settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace orvane_host {

using hostkit::Error;

namespace {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first, since std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast is needed because tolower is undefined for negative char values, which
               // non-ASCII bytes can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct Number {
    double value;
    std::string rest;  // what follows the number, trimmed
    double halfUlp;    // half a unit of the number's last written decimal
};

// The leading decimal number of a text, as strtod reads it.
std::optional<Number> LeadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Text that does not start with a number is refused, and so are "inf" and "nan", which strtod
    // would accept.
    if (end == begin || !std::isfinite(v)) return std::nullopt;
    const std::string_view written(begin, static_cast<size_t>(end - begin));
    int decimals = 0;
    if (const size_t dot = written.find('.'); dot != std::string_view::npos)
        while (dot + 1 + decimals < written.size() &&
               std::isdigit(static_cast<unsigned char>(written[dot + 1 + decimals])))
            ++decimals;
    // For "-6.02 dB" this gives -6.02, the rest "dB" and a half unit of 0.005; "12" has no
    // decimals and gives 0.5.
    return Number{v, Trim(end), 0.5 * std::pow(10.0, -decimals)};
}

std::string JoinNames(const std::vector<clap_param_info_t>& infos) {
    std::string out;
    for (const clap_param_info_t& info : infos) out += (out.empty() ? "" : ", ") + std::string(info.name);
    return out;
}

std::string TextOrNumber(const hostkit::Instance& inst, clap_id id, double value) {
    // The plug-in's own wording is preferred; the plain number stands in when it offers none.
    if (auto t = inst.Text(id, value)) return *t;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

double ResolveStepped(const hostkit::Instance& inst, const clap_param_info_t& info, const std::string& value) {
    std::vector<std::pair<double, std::string>> choices;
    const double lo = std::ceil(info.min_value), hi = std::floor(info.max_value);
    // Only whole values inside the range are choices. The cap of 1000 keeps a parameter with a
    // huge range from filling memory and the error message.
    for (double v = lo; v <= hi && choices.size() < 1000; v += 1.0)
        choices.emplace_back(v, TextOrNumber(inst, info.id, v));
    // Texts are tried before numbers, so if value 0 is displayed as "2", the input "2" selects 0.
    for (const auto& [v, text] : choices)
        if (SameIgnoringCase(text, value)) return v;
    // A bare whole number within the range is accepted too, even beyond the listed choices.
    if (auto n = LeadingNumber(value); n && n->rest.empty() && n->value == std::round(n->value) &&
                                       n->value >= info.min_value && n->value <= info.max_value)
        return n->value;

    std::string expected;
    for (const auto& [v, text] : choices) expected += (expected.empty() ? "" : ", ") + text;
    char range[64];
    std::snprintf(range, sizeof range, "%g..%g", info.min_value, info.max_value);
    throw Error("invalid value '" + value + "' for " + info.name + ": expected one of " + expected + " (or " + range +
                ")");
}

double ResolveContinuous(const hostkit::Instance& inst, const clap_param_info_t& info, const std::string& value) {
    const std::string minText = TextOrNumber(inst, info.id, info.min_value);
    const std::string maxText = TextOrNumber(inst, info.id, info.max_value);
    const auto lo = LeadingNumber(minText), hi = LeadingNumber(maxText);
    // The unit is whatever follows the number in the minimum's text. A value may leave it out or
    // repeat it in any case, so with "dB" both "-6" and "-6 db" pass, but "-6 Hz" does not.
    const std::string unit = lo ? lo->rest : "";

    const auto n = LeadingNumber(value);
    if (!n || !(n->rest.empty() || SameIgnoringCase(n->rest, unit)))
        throw Error("cannot read '" + value + "' as a value for " + info.name + " (a number" +
                    (unit.empty() ? std::string() : " in " + unit) + ", e.g. '" + (lo ? Trim(minText) : "0") + "')");
    // Compare in the plug-in's own units; its texts are rounded, so allow what the rounding may hide.
    if (lo && hi) {
        const auto [low, high] = std::minmax(lo->value, hi->value);
        // With a maximum shown as "20.0 dB", anything up to 20.05 passes, as the true limit may
        // have been rounded down to that text. The check is skipped when either end has no leading
        // number.
        if (n->value < low - lo->halfUlp || n->value > high + hi->halfUlp)
            throw Error(info.name + std::string(" value '") + value + "' is out of range (" + minText + " to " +
                        maxText + ")");
    }
    // The plug-in does the conversion, so the result is in the scale the host sends, not the
    // displayed one.
    const auto host = inst.Parse(info.id, Trim(value));
    if (!host) throw Error("the plug-in cannot read '" + value + "' as a value for " + info.name);
    return *host;
}

}  // namespace

std::vector<ResolvedSetting> ResolveSettings(const hostkit::Instance& instance, const std::vector<Setting>& settings) {
    std::vector<ResolvedSetting> out;
    if (settings.empty()) return out;
    const std::vector<clap_param_info_t> infos = instance.ParamInfos();
    // Results keep the order of the command line, and a parameter given twice yields two entries.
    for (const Setting& s : settings) {
        const std::string name = Trim(s.name);
        const auto it = std::find_if(infos.begin(), infos.end(),
                                     [&](const clap_param_info_t& i) { return SameIgnoringCase(i.name, name); });
        if (it == infos.end()) throw Error("unknown parameter '" + s.name + "'; valid names: " + JoinNames(infos));
        const std::string value = Trim(s.value);
        const double host = (it->flags & CLAP_PARAM_IS_STEPPED) ? ResolveStepped(instance, *it, value)
                                                                : ResolveContinuous(instance, *it, value);
        // The text is asked for again from the resolved value, so it shows what the plug-in
        // understood and not what was typed.
        out.push_back({it->id, it->name, host, TextOrNumber(instance, it->id, host)});
    }
    return out;
}

}  // namespace orvane_host
