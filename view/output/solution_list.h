// The list of every solution of a puzzle record on one page, however many:
// per solution one line, its number (linked to its page where that is
// written), its code, what the index says of it and its level, with a search
// that the page's own script runs (without script, the browser's find does).
// Written line by line to a temporary file, so that it holds no more than a
// buffer however long the list.
#pragma once

#include <cstdint>
#include <string>

#include "view/output/page_source.h"
#include "view/output/streamed_file.h"
#include "view/record/puzzle_record.h"

struct solution_list {
    streamed_file file;
    int32_t entries = 0;
};

// "pellatro-solutions.html", or "pellatro-run-R-solutions.html" when pages of
// several runs are written.
std::string list_page_name(int32_t run_number, bool with_run);

// Starts the list at `path`, its head naming the record and linking the
// index (`index_page`).
bool start_list(solution_list& list, const std::string& path, const puzzle_header& header,
                const page_source& source, int32_t run_number, int32_t total, const std::string& index_page,
                std::string& error);

// One solution's line; `page` is its page, or "" where that is not written.
bool add_to_list(solution_list& list, const puzzle_header& header, const puzzle_solution& solution,
                 const std::string& page, std::string& error);

// Ends the list, linking the index again and the levels page where there is
// one (`levels_page`, else ""), and renames it into place.
bool finish_list(solution_list& list, const std::string& index_page, const std::string& levels_page,
                 std::string& error);
