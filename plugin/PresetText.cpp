/*
 * Writes the plug-in's parameter values as preset text and reads such text back, taking names,
 * display texts and limits from the parameters themselves. The parser goes line by line, matches
 * names without regard to case and collects the results in a local array. That array reaches the
 * caller only once every parameter has a value, so a failure halfway changes nothing but the
 * reason.
 */
#include "plugin/PresetText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The finite number a text starts with (a unit may follow), read the same in every locale.
bool LeadingNumber(std::string_view text, double* value) {
    // std::from_chars accepts a minus sign but no plus, so "+6 dB" must lose its sign first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (error != std::errc() || !std::isfinite(*value)) return false;
    // What follows the number decides whether it counts: "-24 dB", "60%" and "4:1" give -24, 60
    // and 4, while "1,5" stops at the comma and is refused instead of being read as 1.
    const std::string_view rest =
        Trim(std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end)));
    return rest.empty() || std::isalpha(static_cast<unsigned char>(rest.front())) || rest.front() == '%' ||
           rest.front() == ':';
}

}  // namespace

std::string FormatPreset(const iplug::IPluginBase& rules, const double (&values)[kNumParams]) {
    std::string text = "# Orvane preset\n";
    for (int i = 0; i < kNumParams; ++i) {
        const iplug::IParam* param = rules.GetParam(i);
        char display[64];
        if (param->GetDisplayWithLabel(param->Constrain(values[i]), display, sizeof display) < 0) display[0] = '\0';
        text.append(param->GetName()).append(" = ").append(display).push_back('\n');
    }
    return text;
}

bool ParsePreset(const iplug::IPluginBase& rules, std::string_view text, double (&values)[kNumParams],
                 std::string& why) {
    double read[kNumParams];
    bool seen[kNumParams] = {};
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        // A last line without a newline empties the text and so ends the loop; otherwise the
        // newline goes too.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            why = "line " + std::to_string(lineNumber) + " is not \"Name = value\"";
            return false;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        // An owned copy, because MapDisplayText takes a terminated string and a view into the text
        // has no terminator.
        const std::string value(Trim(line.substr(equals + 1)));
        int index = -1;
        for (int i = 0; i < kNumParams && index < 0; ++i)
            if (SameIgnoringCase(name, rules.GetParam(i)->GetName())) index = i;
        if (index < 0) continue;  // a parameter of a later version
        const iplug::IParam* param = rules.GetParam(index);
        if (seen[index]) {
            why = "line " + std::to_string(lineNumber) + " sets " + param->GetName() + " a second time";
            return false;
        }
        double v = 0.0;
        // The parameter's own reading comes first, so its display words work; the plain number is
        // only the fallback.
        if (param->MapDisplayText(value.c_str(), &v) || LeadingNumber(value, &v)) {
            read[index] = param->Constrain(v);
            seen[index] = true;
        } else {
            why = "line " + std::to_string(lineNumber) + ": \"" + value + "\" is no value for " + param->GetName();
            return false;
        }
    }
    std::string missing;
    for (int i = 0; i < kNumParams; ++i)
        if (!seen[i]) missing.append(missing.empty() ? "" : ", ").append(rules.GetParam(i)->GetName());
    if (!missing.empty()) {
        why = "no value for " + missing;
        return false;
    }
    // Safe to copy in full: read starts uninitialised, but the check above proves that each entry
    // was set.
    for (int i = 0; i < kNumParams; ++i) values[i] = read[i];
    return true;
}
