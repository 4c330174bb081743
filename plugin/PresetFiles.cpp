/*
 * Turns preset names into files and back, and moves preset text to and from disk. UserPresetFolder
 * finds the place, UserPresetPath and ListUserPresets apply the same name rule in both directions,
 * and the read and write functions report failure through why. The text itself is not interpreted
 * here.
 */
#include "plugin/PresetFiles.h"

#include "ui/PresetSelectorModel.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A variable set to nothing counts as unset.
fs::path FromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? fs::path(value) : fs::path();
}

}  // namespace

fs::path UserPresetFolder() {
#if defined(_WIN32)
    const fs::path base = FromEnvironment("APPDATA");
#else
    fs::path base = FromEnvironment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the folder would otherwise depend on the host's
    // working directory.
    if (base.empty() || base.is_relative()) {
        const fs::path home = FromEnvironment("HOME");
        base = home.empty() ? fs::path() : home / ".local" / "share";
    }
#endif
    return base.empty() ? fs::path() : base / "Orvane" / "Presets";
}

bool IsValidPresetName(const std::string& name) {
    // The editor's rule for a typed name, which trims spaces first; a stored name has none to trim.
    std::string checked, why;
    // " Warm" is trimmed to "Warm", which differs from the name given, so it is refused.
    return orvane_ui::PresetSelectorModel::CheckName(name, checked, why) && checked == name;
}

std::vector<std::string> ListUserPresets(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    if (folder.empty()) return names;
    // A missing folder sets error and gives an empty list. If is_regular_file fails, only that
    // entry is skipped, because increment sets error afresh before the loop tests it.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != kPresetExtension || !it->is_regular_file(error)) continue;
        const std::string name = path.stem().string();
        if (IsValidPresetName(name)) names.push_back(name);
    }
    // Directory order is unspecified. The sort is by bytes, so "Zed" comes before "apple".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<fs::path> UserPresetPath(const fs::path& folder, const std::string& name) {
    if (folder.empty() || !IsValidPresetName(name)) return std::nullopt;
    return folder / (name + kPresetExtension);
}

bool ReadPresetFile(const fs::path& path, std::string& text, std::string& why) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "cannot open " + path.string();
        return false;
    }
    // One byte above the limit tells a full file from one too long: 65536 bytes pass, while any
    // longer file yields 65537 and is refused without being read whole.
    std::string content(kMaxPresetFileBytes + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    const auto got = static_cast<std::size_t>(file.gcount());
    // Reaching the end early sets the fail bit on every normal read, so only bad() marks a real
    // error.
    if (file.bad()) {
        why = "cannot read " + path.string();
        return false;
    }
    if (got > kMaxPresetFileBytes) {
        why = path.string() + " is longer than a preset";
        return false;
    }
    content.resize(got);
    text = std::move(content);
    return true;
}

bool WritePresetFile(const fs::path& path, const std::string& text, std::string& why) {
    std::error_code error;
    // An error here needs no check: without the folder, opening the temporary file fails and is
    // reported below.
    fs::create_directories(path.parent_path(), error);
    fs::path temporary = path;
    // The temporary file sits beside the target, so the rename stays within one folder, and its
    // .tmp extension keeps it out of ListUserPresets.
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a full disk may show only now; the test must come after
        // it.
        file.close();
        if (!file) {
            fs::remove(temporary, error);
            why = "cannot write " + path.string();
            return false;
        }
    }
    // Replaces an existing preset only once the new text is complete; until then a failure leaves
    // the old file as it was.
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        why = "cannot write " + path.string();
        return false;
    }
    return true;
}
