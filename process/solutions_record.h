// The solutions file both programs share: its default name and the banner
// that starts each of its records.
#pragma once

#include <string_view>

constexpr const char* SOLUTIONS_FILE_NAME = "PellatroSolutions.txt";

// Every record of the solutions file starts with the banner line; a reader
// knows a record by its start.
constexpr const char* RECORD_BANNER_START = "Pellatro Solver, ";
constexpr const char* RECORD_BANNER = "Pellatro Solver, exhaustive 5x5x5 packing search\n\n";
static_assert(std::string_view(RECORD_BANNER).starts_with(RECORD_BANNER_START));
