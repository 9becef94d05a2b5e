// A short code that tells the solutions of a record apart: a fingerprint of
// the filling (which piece and which of its copies fills each cell, the
// cells left empty), eight
// letters and digits in two groups, "K7Q2-M9XD". Two fillings that differ
// anywhere get the same code with a chance of about one in 10^12, so that
// among 60,000 solutions the chance that any two share one is under 0.2 %.
// The same filling always gets the same code, in any run of the viewer.
#pragma once

#include <string>

#include "view/record/puzzle_record.h"

std::string solution_code(const puzzle_header& header, const puzzle_solution& solution);
