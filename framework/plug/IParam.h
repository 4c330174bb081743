#pragma once
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace iplug {

// One plug-in parameter: its range and text rules, and its current value shared between threads.
class IParam {
public:
    enum EParamType { kTypeNone, kTypeBool, kTypeEnum, kTypeDouble };
    static constexpr int kMaxTextLen = 32;  // 31 characters and the terminator

    IParam();
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    void InitDouble(const char* paramName, double defaultVal, double minVal, double maxVal, double stepSize,
                    const char* unit = "");
    void InitEnum(const char* paramName, int defaultVal, std::initializer_list<const char*> texts);
    void InitBool(const char* paramName, bool defaultVal, const char* unit = "", const char* offText = "off",
                  const char* onText = "on");

    double Value() const { return value.load(std::memory_order_relaxed); }
    // Stores the constrained value; a NaN carries no value and is ignored.
    void Set(double plain);
    void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }

    double Constrain(double plain) const;
    double ToNormalized(double plain) const;
    double FromNormalized(double normalized) const;
    double GetNormalized() const { return ToNormalized(Value()); }

    // The display text of a value (no label). Returns the text length, or -1 if it does not fit.
    int GetDisplay(double plain, char* out, std::size_t capacity) const;
    // The display text followed by a space and the label, when there is a label.
    int GetDisplayWithLabel(double plain, char* out, std::size_t capacity) const;
    // Parses a text typed by a user or sent by a host into a constrained value in the parameter's units.
    double StringToValue(const char* text) const;

    const char* GetDisplayText(double plain) const;  // null when no display text matches exactly
    bool MapDisplayText(const char* text, double* plain) const;

    const char* GetName() const { return name; }
    const char* GetLabel() const { return label; }
    EParamType Type() const { return type; }
    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetStep() const { return step; }
    double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(defaultValue) : defaultValue; }
    int GetDisplayPrecision() const { return displayPrecision; }
    bool GetStepped() const { return stepped; }

private:
    struct DisplayText {
        double value;
        char text[kMaxTextLen];
    };

    void Init(EParamType kind, const char* paramName, double defaultVal, double minVal, double maxVal, double stepSize,
              const char* unit, bool isStepped);

    std::atomic<double> value{0.0};
    EParamType type = kTypeNone;
    double min = 0.0, max = 1.0, defaultValue = 0.0, step = 1.0;
    int displayPrecision = 0;
    bool stepped = false;
    char name[kMaxTextLen] = {};
    char label[kMaxTextLen] = {};
    std::vector<DisplayText> displayTexts;
};

}  // namespace iplug
