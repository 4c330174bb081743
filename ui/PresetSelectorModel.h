// What the preset selector knows and decides, apart from drawing: the list of factory and user
// presets, which one is current and whether it was edited since it was loaded, stepping through the
// list with wrap-around, the rows of the open list, and whether a typed name can be saved.
#pragma once

#include <string>
#include <vector>

namespace orvane_ui {

struct PresetEntry {
    std::string name;
    bool factory = false;

    bool operator==(const PresetEntry&) const = default;
};

/// The plug-in's answer about its settings: the preset they were last loaded from or saved as (an
/// empty name for none), and whether a parameter moved away from it since.
struct PresetStatus {
    PresetEntry current;
    bool modified = false;

    bool operator==(const PresetStatus&) const = default;
};

class PresetSelectorModel {
public:
    /// Longest name the entry takes, as the preset files allow.
    static constexpr int kMaxNameLength = 64;

    /// A new list (factory presets first); the current preset is found again by name and kind.
    void SetEntries(std::vector<PresetEntry> entries);
    /// The plug-in's status; true when what the selector shows changed.
    bool SetStatus(const PresetStatus& status);

    const std::vector<PresetEntry>& Entries() const { return entries; }
    /// Index of the current preset in the list, or -1.
    int Current() const { return current; }
    bool Modified() const { return status.modified && current >= 0; }
    /// The current preset's name with " *" when modified, or kNoPresetText.
    std::string DisplayText() const;
    static constexpr const char* kNoPresetText = "No preset";

    /// The entry to load one step away (-1 back, +1 on), wrapping at both ends; from no current
    /// preset, on goes to the first and back to the last. -1 for an empty list.
    int StepTarget(int direction) const;

    /// Rows of the open list: one per preset, then "Save As...".
    int Rows() const { return static_cast<int>(entries.size()) + 1; }
    int SaveAsRow() const { return static_cast<int>(entries.size()); }
    static constexpr const char* kSaveAsText = "Save As...";

    /// Checks a typed name: spaces around it are dropped into name; false with the reason when it is
    /// empty, too long, would name a hidden file or hold a character no file name may (a path
    /// separator among them), so that it always stays in the presets folder.
    static bool CheckName(const std::string& typed, std::string& name, std::string& why);

    /// A message shown in place of the name (a refused name, a failed load) until the next action.
    void SetMessage(std::string text) { message = std::move(text); }
    void ClearMessage() { message.clear(); }
    const std::string& Message() const { return message; }

private:
    void FindCurrent();

    std::vector<PresetEntry> entries;
    PresetStatus status;
    int current = -1;
    std::string message;
};

}  // namespace orvane_ui
