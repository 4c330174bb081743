/*
 * Changes the process environment and the file system for the lifetime of an object, and generates
 * sine test signals. Both guard classes do their work in the constructor and undo it in the
 * destructor, so a guard has to outlive the code that uses its folder or variable.
 */
#include "host_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <stdexcept>
#include <system_error>

namespace orvane_test {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr const char* kUserDataVariable = "APPDATA";
void SetVariable(const char* name, const std::string& value) {
    _putenv_s(name, value.c_str());
}
void ClearVariable(const char* name) {
    _putenv_s(name, "");
}
#else
constexpr const char* kUserDataVariable = "XDG_DATA_HOME";
void SetVariable(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}
void ClearVariable(const char* name) {
    unsetenv(name);
}
#endif

}  // namespace

UserDataFolder::UserDataFolder(const std::string& path) {
    // The old value is copied into a string before the variable is set, because the pointer from
    // getenv may not survive a change to the environment. had tells an unset variable from one
    // that was set.
    if (const char* old = std::getenv(kUserDataVariable)) had = true, previous = old;
    SetVariable(kUserDataVariable, path);
}

UserDataFolder::~UserDataFolder() {
    if (had)
        SetVariable(kUserDataVariable, previous);
    else
        ClearVariable(kUserDataVariable);
}

TempDir::TempDir() {
    // create_directory reports whether it made the folder, so a name another process took is skipped.
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const fs::path candidate = base / ("orvane-host-test-" + std::to_string(random()));
        std::error_code ec;
        // generic_string gives forward slashes on Windows too, which matches the "/" that File()
        // puts in.
        if (fs::create_directory(candidate, ec)) path = candidate.generic_string();
    }
    if (path.empty()) throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
}

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    // directory_iterator has no defined order, so sorting makes the result comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<double> Sine(double amplitude, double frequency, int rate, size_t frames) {
    std::vector<double> s(frames);
    // The phase comes from the index rather than a running sum, so rounding does not build up.
    for (size_t i = 0; i < frames; ++i)
        s[i] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate);
    return s;
}

}  // namespace orvane_test
