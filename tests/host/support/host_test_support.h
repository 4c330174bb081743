#pragma once
// Helpers shared by the host-level test executables: temporary folders and test signals.
#include <string>
#include <vector>

namespace host_test {

// A fresh folder in the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of every entry, hidden ones included, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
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
    bool had_ = false;
    std::string previous_;
};

std::vector<double> sine(double amplitude, double frequency, int rate, size_t frames);

}  // namespace host_test
