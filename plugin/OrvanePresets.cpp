// Loading and saving presets in an instance.
#include "editor/EditorLayout.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Orvane.h"
#include "plugin/PresetFiles.h"
#include "plugin/PresetText.h"

void Orvane::ApplyPreset(const double (&values)[kNumParams]) {
    // As edits: the host's automation, project and undo see each change, at the next process call or
    // through a parameter flush.
    for (int i = 0; i < kNumParams; ++i) {
        iplug::IParam* param = GetParam(i);
        // Compares what the parameter would hold, not the raw preset value: with Threshold at its
        // maximum of 0 dB, a preset value of 3 is constrained to 0 and sends no edit. Without this
        // the host would record changes that change nothing.
        if (param->Constrain(values[i]) == param->Value()) continue;
        // Begin and End enclose each value so that the host sees one complete gesture per
        // parameter.
        BeginInformHostOfParamChangeFromUI(i);
        SendParameterPlainValueFromUI(i, values[i]);
        EndInformHostOfParamChangeFromUI(i);
    }
    // The open editor shows the new settings at once.
    if (GetUI()) SendCurrentParamValuesFromDelegate();
}

// Call this after ApplyPreset, since the snapshot is read back from the parameters.
void Orvane::RememberPreset(std::string name, bool factory) {
    currentPreset.name = std::move(name);
    currentPreset.factory = factory;
    // The values as the parameters hold them, so that an untouched preset never reads as modified.
    for (int i = 0; i < kNumParams; ++i) currentPreset.values[i] = GetParam(i)->Value();
}

// Exact comparison works because the snapshot was copied from these same values; a control moved
// and then put back exactly reads as unmodified again. With no preset remembered there is nothing
// to differ from.
bool Orvane::PresetModified() const {
    if (currentPreset.name.empty()) return false;
    for (int i = 0; i < kNumParams; ++i)
        if (GetParam(i)->Value() != currentPreset.values[i]) return true;
    return false;
}

bool Orvane::LoadPresetByName(const std::string& name, bool factory, std::string& why) {
    if (factory) return LoadFactoryPreset(name.c_str(), why);
    // Also empty when there is no user preset folder, so that case gives the same message as a bad
    // name.
    const std::optional<std::filesystem::path> path = UserPresetPath(UserPresetFolder(), name);
    if (!path) {
        why = "\"" + name + "\" is not a user preset";
        return false;
    }
    return LoadPresetFile(path->string().c_str(), why);
}

// The load, save and status callbacks capture this, so the model must not call them after the
// instance is gone.
void Orvane::BindEditorPresets(orvane_editor::EditorModel& model) {
    // Reads the folder anew at each call, so a preset just saved appears. Factory presets come
    // first, then the user's in sorted order.
    model.presets.list = [] {
        std::vector<orvane_ui::PresetEntry> entries;
        for (const FactoryPreset& preset : FactoryPresets()) entries.push_back({preset.name, true});
        for (std::string& name : ListUserPresets(UserPresetFolder())) entries.push_back({std::move(name), false});
        return entries;
    };
    model.presets.load = [this](const orvane_ui::PresetEntry& entry, std::string& why) {
        return LoadPresetByName(entry.name, entry.factory, why);
    };
    model.presets.save = [this](const std::string& name, std::string& why) { return SaveUserPreset(name, why); };
    model.presets.status = [this] {
        return orvane_ui::PresetStatus{{currentPreset.name, currentPreset.factory}, PresetModified()};
    };
}

bool Orvane::LoadFactoryPreset(const char* name, std::string& why) {
    const FactoryPreset* preset = FindFactoryPreset(name);
    if (!preset) {
        // A null name is quoted as empty, because a null pointer must not reach the string
        // concatenation.
        why = std::string("no factory preset is called \"") + (name ? name : "") + "\"";
        return false;
    }
    ApplyPreset(preset->values);
    RememberPreset(preset->name, true);
    return true;
}

bool Orvane::LoadPresetFile(const char* path, std::string& why) {
    // A null path becomes an empty one, which has no extension and is refused just below.
    const std::filesystem::path file(path ? path : "");
    if (file.extension() != kPresetExtension) {
        why = file.string() + " is not a " + kPresetExtension + " file";
        return false;
    }
    std::string text;
    double values[kNumParams];
    // Nothing is applied until the whole file has been read and parsed, so a failed load leaves
    // the settings and the remembered preset as they were.
    if (!ReadPresetFile(file, text, why) || !ParsePreset(*this, text, values, why)) return false;
    ApplyPreset(values);
    RememberPreset(file.stem().string(), false);
    return true;
}

bool Orvane::SaveUserPreset(const std::string& name, std::string& why) {
    const std::optional<std::filesystem::path> path = UserPresetPath(UserPresetFolder(), name);
    if (!path) {
        why = "\"" + name + "\" cannot be a preset name";
        return false;
    }
    double values[kNumParams];
    for (int i = 0; i < kNumParams; ++i) values[i] = GetParam(i)->Value();
    // The new name is remembered only once the file is written; after a failure the instance still
    // refers to its former preset. An existing file of that name is replaced.
    if (!WritePresetFile(*path, FormatPreset(*this, values), why)) return false;
    RememberPreset(name, false);
    return true;
}
