#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane_host {

// Whole-file read; throws hostkit::Error naming the file.
std::vector<uint8_t> ReadFile(const std::string& path);

// A file that only appears under its name when complete: it is written as a hidden temporary file
// beside the target and renamed over it by commit(). Dropped without commit, it leaves nothing behind.
class PendingFile {
public:
    explicit PendingFile(std::string path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The open descriptor of the temporary file; it stays owned here and is closed by commit().
    int Fd() const { return fd; }
    const std::string& TempPath() const { return temp; }
    const std::string& Target() const { return target; }
    void Commit();

private:
    std::string target;
    std::string temp;
    int fd = -1;
    bool committed = false;
};

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace orvane_host
