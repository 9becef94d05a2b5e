// What the end-to-end tests share: fresh folders that go away with all they
// hold, whole files read and written, and texts compared line by line or
// with their run times masked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A fresh folder under the system's temporary directory, removed with all it
// holds (write permission given back first) when the object goes.
class scratch_folder {
  public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

void write_file(const std::filesystem::path& path, const std::string& text);

// The text with the value after each `marker`, up to `end`, replaced by `mask`.
std::string mask_after(const std::string& text, const std::string& marker, char end, const std::string& mask);

// The run time differs between two runs; nothing else does.
std::string mask_times(const std::string& text);

// The lines of the text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace e2e
