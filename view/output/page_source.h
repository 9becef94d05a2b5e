// What every page says of the record it draws: the solutions file it comes
// from and whether the run finished.
#pragma once

#include <cstdint>
#include <string>

struct page_source {
    std::string file_name;  // the solutions file, as the user named it
    int32_t run_count;      // run records in that file
    bool finished = true;   // the record drawn ends with its run's summary
    int32_t found = 0;      // the solutions of the record drawn
};

// The sentence a page or an index says of a record whose run was cut short,
// or "" for a finished one.
std::string unfinished_note(const page_source& source);
