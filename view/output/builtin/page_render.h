// The built-in run's pages, one self-contained HTML page per solution: the
// assembled cube, its five z-layers lifted apart, the picture as the file has
// it and a legend; the cube from its four upper corners; and the steps to
// build it.
#pragma once

#include <cstdint>
#include <string>

#include "view/output/page_source.h"
#include "view/record/solutions_reader.h"

std::string render_solution_page(const solution_picture& solution, const page_source& source);
