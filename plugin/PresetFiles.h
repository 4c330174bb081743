#pragma once
// Where user presets live and how their files are named, listed, read and written. A preset's name
// is its file name without the extension, and only a plain name is accepted: none leaves the folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kPresetExtension = ".orvanepreset";
// A preset file is a dozen short lines; anything longer is not one.
inline constexpr std::size_t kMaxPresetFileBytes = 64 * 1024;

// $XDG_DATA_HOME/Orvane/Presets (or ~/.local/share/Orvane/Presets); %APPDATA%\Orvane\Presets on
// Windows. Empty when the environment names no home.
std::filesystem::path UserPresetFolder();

// A name that can be a file name in the folder, by the rule the editor's Save As applies: 1 to 64
// characters, no path separators, no characters file systems refuse, no dot or space at either end.
bool IsValidPresetName(const std::string& name);

// The presets in the folder, by name, sorted; files with other extensions or unusable names are left out.
std::vector<std::string> ListUserPresets(const std::filesystem::path& folder);

// The file of a named preset in the folder, or nothing for a name that is not valid.
std::optional<std::filesystem::path> UserPresetPath(const std::filesystem::path& folder, const std::string& name);

// Reads a whole preset file of at most kMaxPresetFileBytes; false with the reason otherwise.
bool ReadPresetFile(const std::filesystem::path& path, std::string& text, std::string& why);

// Writes the text through a temporary file renamed over the target, creating the folder if needed.
bool WritePresetFile(const std::filesystem::path& path, const std::string& text, std::string& why);
