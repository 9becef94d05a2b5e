// One self-contained HTML page per solution of a puzzle run: the assembled
// box, its layers lifted apart, the legend of pieces each drawn on its own,
// the picture as the file has it, the box from its four upper corners, and
// the steps to build it. The drawings are scaled to the box.
#pragma once

#include <string>

#include "view/output/page_render.h"
#include "view/record/puzzle_record.h"

// `index_page` is the name of the index page that lists this solution, linked
// from the page's top, or "" for none.
std::string render_puzzle_page(const puzzle_solution& solution, const puzzle_header& header,
                               const page_source& source, const std::string& index_page);

// The drawing's cell size that makes a box of `size` about `width` units
// wide, kept between `smallest` and `largest`.
double cell_for_width(const cube_pos& size, double width, double smallest, double largest);
