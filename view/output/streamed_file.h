// A file too large to hold written piece by piece under a temporary name
// beside its place, and renamed into place once whole, so that a reader
// never sees half of it; a file given up, or left unfinished, is removed.
#pragma once

#include <string>

struct streamed_file {
    std::string path;
    std::string temp;
    std::string buffer;  // written out once it holds STREAM_BUFFER bytes
    int fd = -1;

    streamed_file() = default;
    streamed_file(const streamed_file&) = delete;
    streamed_file& operator=(const streamed_file&) = delete;
    ~streamed_file();
};

// Opens a new temporary file for `path`: true, or false with `error` set.
bool open_streamed(streamed_file& file, const std::string& path, std::string& error);

// Adds `text` to the file: true, or false with `error` set.
bool append_streamed(streamed_file& file, const std::string& text, std::string& error);

// Writes the rest and renames the file into place: true, or false with
// `error` set and nothing left behind.
bool finish_streamed(streamed_file& file, std::string& error);
