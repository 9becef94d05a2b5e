/*
 * Ties a temporary folder to an object's lifetime and copies whole files to and from strings,
 * bytes unchanged.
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
    // mkdtemp overwrites the six X's in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        // The path stays empty, which tells the destructor there is nothing to remove.
        return;
    }
    path_ = pattern;
}

scratch_folder::~scratch_folder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Entries cannot be unlinked from a folder its owner may not write to, so this precedes the
    // removal.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
    // Opening truncates, so earlier content is replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace e2e
