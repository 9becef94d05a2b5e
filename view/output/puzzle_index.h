// The index of a puzzle run's solutions: pages of a few hundred, each
// solution a small drawing with a short text, linked to its page where that
// page is written with the index; and, when there is more than one index
// page, a page that lists them all. Built one solution at a time, so that no
// more than one index page is held. The index is bounded: its first
// INDEX_MOST_SOLUTIONS solutions are drawn, and a line names the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "view/output/page_source.h"
#include "view/record/puzzle_record.h"

// Solution pages written without a choice, solutions on one index page, and
// solutions drawn on the index at most: 50 index pages, about 70 MB for the
// pentominoes' 6x10 box (7 kB an entry) and 80 MB for Conway's 5x5x5 cube.
constexpr int32_t DEFAULT_PAGES = 100;
constexpr int32_t INDEX_PAGE_SOLUTIONS = 200;
constexpr int32_t INDEX_MOST_SOLUTIONS = 10000;
static_assert(INDEX_MOST_SOLUTIONS % INDEX_PAGE_SOLUTIONS == 0, "the index's last page is a whole one");

struct index_writer {
    const puzzle_header* header = nullptr;
    page_source source;
    int32_t run_number = 0;
    bool with_run = false;
    int32_t total = 0;        // solutions of the record
    int32_t linked = 0;       // solutions 1 to `linked` have their page written with the index
    int32_t page_number = 1;  // of the index page being built
    int32_t on_page = 0;      // solutions on it so far
    int32_t last_added = 0;   // the number of the solution added last
    std::string body;
    bool analysed = false;  // the record says whether its solutions come apart
    // The solutions that come apart, with their levels, for the page that
    // lists them by level.
    std::vector<std::pair<std::string, int32_t>> levels;
    // Whether solution N has its page, to link it: set, it is asked of every
    // solution; unset, solutions 1 to `linked` have theirs.
    std::function<bool(int32_t)> has_page;
    // Whether index page P is drawn: unset, every one; the others only count
    // their solutions, to be left as they stand.
    std::function<bool(int32_t)> draws_page;
    std::string list_page;  // the page that lists every solution, linked from each page, or ""
};

void start_index(index_writer& index, const puzzle_header& header, const page_source& source,
                 int32_t run_number, bool with_run, int32_t total, int32_t linked);

// Whether solution `solution_number` is drawn on the index.
bool in_index(int32_t solution_number);

void add_to_index(index_writer& index, const puzzle_solution& solution);

// Whether the index page being built has all its solutions.
bool index_page_full(const index_writer& index);

// Whether the index page being built is drawn, to be written.
bool index_page_drawn(const index_writer& index);

// Whether solution `solution_number` has its page, for the links to it.
bool index_links(const index_writer& index, int32_t solution_number);

// The name of the index page being built.
std::string current_index_name(const index_writer& index);

// The whole index page built so far (empty where it is not drawn); the next
// solution starts a new one.
std::string finish_index_page(index_writer& index);

// Index pages of the record: more than one gets a page of index pages.
int32_t index_page_count(const index_writer& index);

// The page of index pages, its name and its text.
std::string index_list_name(const index_writer& index);
std::string index_list_page(const index_writer& index);

// With a record that says whether its solutions come apart: the page that
// lists the solutions that do by level, the highest first
// ("pellatro-levels.html", "pellatro-run-R-levels.html").
std::string levels_page_name(const index_writer& index);
std::string levels_page(const index_writer& index);

// "pellatro-index.html", "pellatro-index-2.html", ... for the page listing
// solution `solution_number`; "pellatro-run-R-index..." when pages of several
// runs are written; "" for a solution the index does not draw.
std::string index_name_of(int32_t run_number, bool with_run, int32_t solution_number);

// The short text under a solution's small drawing, to find it by: the pieces
// at the corners of a flat box, from the front left round to the back left;
// else "top" and the pieces of the top layer, row by row from the back where
// it has at most 25 cells, else how many of its cells each piece covers.
std::string index_caption(const puzzle_header& header, const puzzle_solution& solution);
