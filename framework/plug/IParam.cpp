/*
 * Converts a parameter's value between plain units, the normalised 0 to 1 range and text. The Init
 * functions set range, step and display texts, and must run before the parameter is shared,
 * because only the current value is atomic. Every later write goes through Set() and so through
 * Constrain(), which keeps the stored value in range. Text output tries the display texts first
 * and then formats a number; StringToValue() goes the same way back.
 */
#include "framework/plug/IParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace iplug {
namespace {

// Cuts the text to 31 characters and always terminates it; a null source gives an empty text. The
// copy means the caller's string need not outlive the call.
void CopyText(char (&dst)[IParam::kMaxTextLen], const char* src) {
    std::size_t n = src ? std::strlen(src) : 0;
    n = std::min<std::size_t>(n, IParam::kMaxTextLen - 1);
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Counts the decimals needed to show a step, at most 6: 0.25 becomes 2.5, then 25, which is whole,
// so the answer is 2.
int PrecisionOfStep(double step) {
    int precision = 0;
    while (precision < 6 && std::floor(step) != step) {
        ++precision;
        step *= 10.0;
    }
    return precision;
}

// Writes all of the text or nothing: without room for the terminator too, out is left untouched.
int Emit(const char* text, std::size_t length, char* out, std::size_t capacity) {
    if (!out || length + 1 > capacity) return -1;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return static_cast<int>(length);
}

// The leading decimal number of a text: blanks, sign, digits with an optional point, optional exponent.
// Parsed with from_chars so a host's locale cannot change the decimal separator.
double LeadingNumber(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    const char* start = p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, digits = true;
    }
    if (!digits) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // An exponent counts only if a digit follows, so "3e" reads as 3 and the letter is left as
        // trailing text.
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9') ++q;
            p = q;
        }
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(start, p, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL;  // overflow clamps like any large value
    else if (ec != std::errc() || end != p)
        value = 0.0;
    return negative ? -value : value;
}

}  // namespace

IParam::IParam() = default;

void IParam::Init(EParamType kind, const char* paramName, double defaultVal, double minVal, double maxVal,
                  double stepSize, const char* unit, bool isStepped) {
    type = kind;
    CopyText(name, paramName);
    CopyText(label, unit);
    // Bounds given in reverse order are accepted; std::clamp in Constrain() needs min not to
    // exceed max.
    min = std::min(minVal, maxVal);
    max = std::max(minVal, maxVal);
    step = stepSize;
    stepped = isStepped;
    displayPrecision = PrecisionOfStep(stepSize);
    displayTexts.clear();
    defaultValue = min;  // so Constrain below sees a valid range before the default exists
    defaultValue = Constrain(defaultVal);
    value.store(defaultValue);
}

void IParam::InitDouble(const char* paramName, double defaultVal, double minVal, double maxVal, double stepSize,
                        const char* unit) {
    Init(kTypeDouble, paramName, defaultVal, minVal, maxVal, stepSize, unit, false);
}

void IParam::InitEnum(const char* paramName, int defaultVal, std::initializer_list<const char*> texts) {
    // Values are the indices of the texts, so three texts give the range 0 to 2.
    const double maxVal = texts.size() ? static_cast<double>(texts.size() - 1) : 0.0;
    // Init() clears displayTexts, so it has to run before the entries are added.
    Init(kTypeEnum, paramName, defaultVal, 0.0, maxVal, 1.0, "", true);
    int index = 0;
    for (const char* text : texts) {
        DisplayText entry{static_cast<double>(index++), {}};
        CopyText(entry.text, text);
        displayTexts.push_back(entry);
    }
}

void IParam::InitBool(const char* paramName, bool defaultVal, const char* unit, const char* offText,
                      const char* onText) {
    Init(kTypeBool, paramName, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, unit, true);
    DisplayText off{0.0, {}}, on{1.0, {}};
    CopyText(off.text, offText);
    CopyText(on.text, onText);
    displayTexts.push_back(off);
    displayTexts.push_back(on);
}

void IParam::Set(double plain) {
    if (std::isnan(plain)) return;
    // Relaxed order is enough for the number itself, but it publishes no other data to the reading
    // thread.
    value.store(Constrain(plain), std::memory_order_relaxed);
}

double IParam::Constrain(double plain) const {
    if (std::isnan(plain)) return defaultValue;
    // Steps are counted from zero, not from min, and the clamp comes last. With range 0 to 10 and
    // step 4, 10 rounds to 12 and is clamped back to 10. For InitDouble parameters stepped is
    // false, so their step only sets the decimals shown.
    if (stepped && std::isfinite(plain) && step > 0.0) plain = step * std::round(plain / step);
    return std::clamp(plain, min, max);
}

double IParam::ToNormalized(double plain) const {
    // An empty range would divide by zero below.
    if (max <= min) return 0.0;
    return std::clamp((Constrain(plain) - min) / (max - min), 0.0, 1.0);
}

// The result is neither stepped nor clamped; SetNormalized() leaves that to Set(). With three enum
// texts, 0.4 gives 0.8 here and is stored as 1.
double IParam::FromNormalized(double normalized) const {
    return min + normalized * (max - min);
}

const char* IParam::GetDisplayText(double plain) const {
    // The match is exact, so an unrounded 0.8 finds no text and GetDisplay() prints it as a
    // number.
    for (const DisplayText& entry : displayTexts)
        if (entry.value == plain) return entry.text;
    return nullptr;
}

bool IParam::MapDisplayText(const char* text, double* plain) const {
    for (const DisplayText& entry : displayTexts) {
        // Case matters, and among equal texts the first wins. Entries were cut to 31 characters,
        // so a longer text cannot match.
        if (std::strcmp(entry.text, text) == 0) {
            *plain = entry.value;
            return true;
        }
    }
    return false;
}

int IParam::GetDisplay(double plain, char* out, std::size_t capacity) const {
    if (const char* text = GetDisplayText(plain)) return Emit(text, std::strlen(text), out, capacity);
    if (plain == 0.0) plain = 0.0;  // prints "0.0", never "-0.0"
    // Room for the longest fixed output: a double has up to 309 digits before the point, plus
    // sign, point and 6 decimals.
    char buffer[400];
    std::to_chars_result result;
    if (displayPrecision == 0) {
        const double rounded = std::round(plain);
        if (std::fabs(rounded) < 2147483648.0) {
            // The integer cast also drops the sign of a negative zero, so -0.4 prints as "0".
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(rounded));
        } else {
            result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
        }
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, plain, std::chars_format::fixed, displayPrecision);
    }
    if (result.ec != std::errc()) return -1;
    const char* text = buffer;
    // A tiny negative value rounds to zero: shown as "0.0", as it reads back, never "-0.0".
    if (buffer[0] == '-' && std::all_of(buffer + 1, result.ptr, [](char c) { return c == '0' || c == '.'; })) ++text;
    return Emit(text, static_cast<std::size_t>(result.ptr - text), out, capacity);
}

int IParam::GetDisplayWithLabel(double plain, char* out, std::size_t capacity) const {
    char text[400];
    int length = GetDisplay(plain, text, sizeof text);
    if (length < 0) return -1;
    if (label[0]) {
        const std::size_t labelLength = std::strlen(label);
        // Counts the space, the label and the terminator: "-6.0" with "dB" needs 4 + 1 + 2 + 1 = 8
        // bytes.
        if (static_cast<std::size_t>(length) + 1 + labelLength + 1 > sizeof text) return -1;
        text[length++] = ' ';
        std::memcpy(text + length, label, labelLength + 1);
        length += static_cast<int>(labelLength);
    }
    return Emit(text, static_cast<std::size_t>(length), out, capacity);
}

double IParam::StringToValue(const char* text) const {
    if (!text) text = "";
    double mapped = 0.0;
    if (MapDisplayText(text, &mapped)) return mapped;
    // A text that matches no entry selects 0 and is not read as an index, so "2" does not pick the
    // third enum entry.
    if (type == kTypeEnum || type == kTypeBool) return Constrain(0.0);
    // Text after the number is ignored, so "12.5 Hz" gives 12.5 before the range is applied.
    return Constrain(LeadingNumber(text));
}

}  // namespace iplug
