#pragma once
// Helpers shared by the host-level test executables: temporary folders and test signals.
#include <string>
#include <vector>

namespace orvane_test {

// A fresh folder in the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    // Names of every entry, hidden ones included, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path;
};

// Points the platform's user data folder ($XDG_DATA_HOME, %APPDATA% on Windows) at a folder while it
// lives, and puts the previous setting back after.
class UserDataFolder {
public:
    explicit UserDataFolder(const std::string& path);
    ~UserDataFolder();
    UserDataFolder(const UserDataFolder&) = delete;
    UserDataFolder& operator=(const UserDataFolder&) = delete;

private:
    bool had = false;
    std::string previous;
};

std::vector<double> Sine(double amplitude, double frequency, int rate, size_t frames);

}  // namespace orvane_test
