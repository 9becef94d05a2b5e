/*
 * Keeps a running FNV-1a sum over bytes fed in pieces, applies it to a whole file, and prints it
 * as fixed-width text.
 */
#include "parts/part_checksum.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

void add_to_checksum(checksum_state& sum, const void* bytes, size_t size) {
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        sum.value ^= byte[i];
        sum.value *= 0x100000001b3ULL;
    }
}

bool checksum_file(const char* path, uint64_t& checksum) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    checksum_state sum;
    std::array<char, 65536> chunk{};
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) add_to_checksum(sum, chunk.data(), got);
    // The error is taken before fclose, which may change errno; EIO stands in where errno is 0.
    const int error = std::ferror(in) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(in);
    if (error != 0) {
        errno = error;
        return false;
    }
    checksum = sum.value;
    return true;
}

std::string checksum_text(uint64_t checksum) {
    // Sixteen digits and the terminating zero: 255 gives 00000000000000ff.
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016" PRIx64, checksum);
    return text.data();
}
