#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane_host {

// Whole-file read; throws hostkit::Error naming the file.
std::vector<uint8_t> read_file(const std::string& path);

// A file that only appears under its name when complete: it is written as a hidden temporary file
// beside the target and renamed over it by commit(). Dropped without commit, it leaves nothing behind.
class PendingFile {
public:
    explicit PendingFile(std::string target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The open descriptor of the temporary file; it stays owned here and is closed by commit().
    int fd() const { return fd_; }
    const std::string& temp_path() const { return temp_; }
    const std::string& target() const { return target_; }
    void commit();

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace orvane_host
