/*
 * Keeps the list and the status together and derives the current index from them. Both setters run
 * FindCurrent, so the index matches the list and status in either calling order.
 */
#include "ui/PresetSelectorModel.h"

#include <string_view>

namespace orvane_ui {

void PresetSelectorModel::SetEntries(std::vector<PresetEntry> list) {
    entries = std::move(list);
    FindCurrent();
}

bool PresetSelectorModel::SetStatus(const PresetStatus& s) {
    if (s == status) return false;
    status = s;
    FindCurrent();
    return true;
}

void PresetSelectorModel::FindCurrent() {
    current = -1;
    if (status.current.name.empty()) return;
    // Name and kind must both match, so a user preset may share a factory preset's name. Among
    // full duplicates the last one wins.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == status.current) current = static_cast<int>(i);
}

std::string PresetSelectorModel::DisplayText() const {
    if (current < 0) return kNoPresetText;
    const std::string& name = entries[static_cast<size_t>(current)].name;
    return Modified() ? name + " *" : name;
}

int PresetSelectorModel::StepTarget(int direction) const {
    const int n = static_cast<int>(entries.size());
    if (n == 0) return -1;
    if (current < 0) return direction >= 0 ? 0 : n - 1;
    // Adding n keeps the remainder from going negative: with 5 entries, back from 0 gives (-1 + 5)
    // % 5 = 4, and on from 4 gives 0.
    return ((current + (direction >= 0 ? 1 : -1)) % n + n) % n;
}

bool PresetSelectorModel::CheckName(const std::string& typed, std::string& name, std::string& why) {
    const size_t first = typed.find_first_not_of(' '), last = typed.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : typed.substr(first, last - first + 1);
    if (name.empty()) {
        why = "A preset needs a name";
        return false;
    }
    if (name.size() > static_cast<size_t>(kMaxNameLength)) {
        why = "A name has at most 64 characters";
        return false;
    }
    for (const char c : name) {
        // Where char is signed, bytes above 0x7F are negative and would be refused as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            why = "A name cannot hold / \\ : * ? \" < > |";
            return false;
        }
    }
    if (name.front() == '.' || name.back() == '.') {
        why = "A name cannot start or end with a dot";
        return false;
    }
    return true;
}

}  // namespace orvane_ui
