// User presets inside the plug-in: which names can be files in the folder, and saving the current
// settings then loading them back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "plugin/FactoryPresets.h"
#include "plugin/PresetFiles.h"
#include "plugin_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(PresetNames, OnlyPlainNamesInsideTheFolder) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The lengths 64 and 65 sit on either side of the limit. The last name is given its length of
    // 5 explicitly, since a plain literal would end at the embedded zero and test only "nul".
    const Case cases[] = {
        {"Mix Bus Glue", true},
        {"My Preset (2)", true},
        {"Drums & Bass - v2", true},
        {"a", true},
        {std::string(64, 'x'), true},
        {"", false},
        {std::string(65, 'x'), false},
        {"../escape", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"/etc/passwd", false},
        {"C:evil", false},
        {".hidden", false},
        {" lead", false},
        {"trail ", false},
        {"dot.", false},
        {"tab\there", false},
        {"star*", false},
        {"what?", false},
        {"pipe|", false},
        {"quote\"", false},
        {"less<", false},
        {std::string("nul\0x", 5), false},
    };
    const fs::path folder = "/tmp/presets";
    // Both functions must agree on every name, and an accepted name must land directly in the
    // folder, not above or below it.
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidPresetName(c.name), c.valid) << '"' << c.name << '"';
        const auto path = UserPresetPath(folder, c.name);
        EXPECT_EQ(path.has_value(), c.valid) << c.name;
        if (path) {
            EXPECT_EQ(path->parent_path(), folder) << c.name;
        }
    }
    // Without a folder there is no path, even for a valid name.
    EXPECT_FALSE(UserPresetPath(fs::path(), "fine"));
}

// Sets an environment variable for the life of the object, and puts the old value back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        // The old value is copied before Set runs, because changing the environment may invalidate
        // the pointer from getenv.
        if (const char* old = std::getenv(name)) had = true, previous = old;
        Set(value);
    }
    ~ScopedVariable() { Set(had ? previous : std::string()); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // An empty value removes the variable: _putenv_s does this itself, and the other branch calls
    // unsetenv. The destructor relies on it when there was no earlier value.
    void Set(const std::string& value) {
#if defined(_WIN32)
        _putenv_s(name, value.c_str());
#else
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
#endif
    }
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    bool had = false;
    std::string previous;
};

#if defined(_WIN32)
constexpr const char* kUserData = "APPDATA";
#else
constexpr const char* kUserData = "XDG_DATA_HOME";
#endif

TEST(PresetFolder, FollowsTheUserDataFolder) {
    {
        // The inner scope ends this override before the relative path below is tried.
        const ScopedVariable data(kUserData, "/data/home");
        EXPECT_EQ(UserPresetFolder(), fs::path("/data/home") / "Orvane" / "Presets");
    }
#if !defined(_WIN32)
    // Not absolute: ignored, as the base directory rules say, for the default under HOME.
    const ScopedVariable data(kUserData, "relative");
    const ScopedVariable home("HOME", "/home/user");
    EXPECT_EQ(UserPresetFolder(), fs::path("/home/user/.local/share/Orvane/Presets"));
#endif
}

TEST(UserPresets, SaveThenLoadGivesTheSettingsAsShown) {
    // The random suffix keeps separate runs apart, and pointing the user data variable here keeps
    // the test out of the real preset folder. The override must be in place before the first save.
    const fs::path base = fs::temp_directory_path() / ("orvane-presets-" + std::to_string(std::random_device()()));
    const ScopedVariable data(kUserData, base.string());
    PluginFixture a, b;
    const FactoryPreset* preset = FindFactoryPreset("Wide Stereo Bus");
    ASSERT_NE(preset, nullptr);
    std::string why;
    ASSERT_TRUE(a.plugin->LoadFactoryPreset(preset->name, why)) << why;
    ASSERT_TRUE(a.plugin->SaveUserPreset("Wide Copy", why)) << why;
    EXPECT_FALSE(a.plugin->SaveUserPreset("../Wide Copy", why));
    EXPECT_EQ(ListUserPresets(base / "Orvane" / "Presets"), std::vector<std::string>{"Wide Copy"});
    ASSERT_TRUE(
        b.plugin->LoadPresetFile((base / "Orvane" / "Presets" / "Wide Copy.orvanepreset").string().c_str(), why))
        << why;
    // The second instance never loaded the factory preset, so matching values must have come
    // through the file. The comparison is exact, so saving may not lose any digits of these
    // settings.
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(b.plugin->GetParam(i)->Value(), preset->values[i]) << i;
    fs::remove_all(base);
}

}  // namespace
