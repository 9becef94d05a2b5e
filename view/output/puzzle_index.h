// The index of a puzzle run's solutions: pages of a few hundred, each
// solution a small drawing and a link to its page. Built one solution at a
// time, so that no more than one index page is held.
#pragma once

#include <cstdint>
#include <string>

#include "view/output/page_render.h"
#include "view/record/puzzle_record.h"

// Solution pages written without a choice, and solutions on one index page.
constexpr int32_t DEFAULT_PAGES = 100;
constexpr int32_t INDEX_PAGE_SOLUTIONS = 200;

struct index_writer {
    const puzzle_header* header = nullptr;
    page_source source;
    int32_t run_number = 0;
    bool with_run = false;
    int32_t total = 0;        // solutions of the record
    int32_t page_number = 1;  // of the index page being built
    int32_t on_page = 0;      // solutions on it so far
    std::string body;
};

void start_index(index_writer& index, const puzzle_header& header, const page_source& source,
                 int32_t run_number, bool with_run, int32_t total);

void add_to_index(index_writer& index, const puzzle_solution& solution);

bool index_page_full(const index_writer& index);

// The name of the index page being built.
std::string current_index_name(const index_writer& index);

// The whole index page built so far; the next solution starts a new one.
std::string finish_index_page(index_writer& index);

// "pellatro-index.html", "pellatro-index-2.html", ... for the page listing
// solution `solution_number`; "pellatro-run-R-index..." when pages of several
// runs are written.
std::string index_name_of(int32_t run_number, bool with_run, int32_t solution_number);
