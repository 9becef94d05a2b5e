// One self-contained HTML page per solution of a puzzle run: the assembled
// box, its layers lifted apart, the legend of pieces each drawn on its own,
// the picture as the file has it, the box from its four upper corners, and
// the steps to build it. The drawings are scaled to the box.
#pragma once

#include <string>

#include "view/output/page_source.h"
#include "view/record/puzzle_record.h"

// The pages a solution's page links to from its top, each "" for none: the
// index page that lists it, and the pages of the solutions before and after
// it where they are written.
struct page_links {
    std::string index;
    std::string previous;
    std::string next;
};

std::string render_puzzle_page(const puzzle_solution& solution, const puzzle_header& header,
                               const page_source& source, const page_links& links);

// The page linked to its index page `index_page` alone ("" for none).
std::string render_puzzle_page(const puzzle_solution& solution, const puzzle_header& header,
                               const page_source& source, const std::string& index_page);

// The drawing's cell size that makes a box of `size` about `width` units
// wide, kept between `smallest` and `largest`.
double cell_for_width(const cube_pos& size, double width, double smallest, double largest);
