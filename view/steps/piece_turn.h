// How a copy of a piece lies in a filling compared with its piece as the
// legend draws it: which of the legend's sides faces up, then how far it is
// turned about the vertical.
#pragma once

#include <cstdint>
#include <string>

#include "view/record/puzzle_record.h"

// Words for a step's caption: "as the legend shows it", "turned a quarter to
// the left (counter-clockwise seen from above)", "upside down, then turned a
// half turn", ... The simplest turn that gives the copy's cells is named.
std::string turn_words(const puzzle_header& header, const puzzle_solution& solution, int32_t copy);
