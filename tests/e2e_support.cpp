/*
 * Gives each test a folder of its own and turns output into comparable text. The file helpers work
 * on raw bytes, so line ends arrive unchanged in mask_after and lines_of.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace e2e {

scratch_folder::scratch_folder() {
    std::string pattern = (fs::temp_directory_path() / "pellatro-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name. On failure path_
    // stays empty, which tells the destructor to remove nothing.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return;
    }
    path_ = pattern;
}

scratch_folder::~scratch_folder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Entries cannot be removed from a folder without write permission, and a test may have taken
    // it away. The error code keeps both calls from throwing filesystem errors in the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string mask_after(const std::string& text, const std::string& marker, char end,
                       const std::string& mask) {
    std::string masked;
    size_t copied = 0;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const size_t value = at + marker.size();
        const size_t value_end = text.find(end, value);
        // A value with no `end` after it stays unmasked and is copied with the tail.
        if (value_end == std::string::npos) break;
        masked.append(text, copied, value - copied);
        masked += mask;
        // Copying resumes at `end` itself, which is kept: with marker "t = ", end '\n' and mask
        // "M", "t = 5\n" becomes "t = M\n".
        copied = value_end;
    }
    masked.append(text, copied, std::string::npos);
    return masked;
}

std::string mask_times(const std::string& text) { return mask_after(text, "run time = ", '\n', "HH:MM:SS"); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        // Steps over the line feed, so "a\n\nb\n" gives "a", "" and "b", with no empty line for
        // the last feed.
        begin = end + 1;
    }
    return lines;
}

}  // namespace e2e
