// One self-contained HTML page per solution: the assembled cube, its five
// z-layers lifted apart, the picture as the file has it and a legend; the
// cube from its four upper corners; and the steps to build it.
#pragma once

#include <cstdint>
#include <string>

#include "view/record/solutions_reader.h"

struct page_source {
    std::string file_name;  // the solutions file, as the user named it
    int32_t run_count;      // run records in that file
    bool finished = true;   // the record drawn ends with its run's summary
    int32_t found = 0;      // the solutions of the record drawn
};

// The sentence a page or an index says of a record whose run was cut short,
// or "" for a finished one.
std::string unfinished_note(const page_source& source);

std::string render_solution_page(const solution_picture& solution, const page_source& source);
