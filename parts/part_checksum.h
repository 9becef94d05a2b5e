// The 64-bit FNV-1a checksum that ties a part to its puzzle file and to the
// split it was dealt from. Not a guard against forgery: a check that the
// parts merged belong together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct checksum_state {
    uint64_t value = 0xcbf29ce484222325ULL;
};

void add_to_checksum(checksum_state& sum, const void* bytes, size_t size);

// The checksum of the whole content of the file at `path`; false with errno
// set when it cannot be read.
bool checksum_file(const char* path, uint64_t& checksum);

// Sixteen lower-case hexadecimal digits.
std::string checksum_text(uint64_t checksum);
