// Shared helpers for the tests: a fresh program state and captured output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Everything as at program start: catalogue, counters, time marks, solver
// tables, with the orientation table built and the board initialised.
void reset_program_state();

// Builds the orientation table as start-up does, printing nothing.
void build_orientation_table();

// What `action` writes to standard output.
std::string capture_console(const std::function<void()>& action);

// What `action` writes to a temporary file stream it is given.
std::string capture_stream(const std::function<void(std::FILE*)>& action);

// A fixed clock for the tests: run_clock() returns `reading` until changed.
void set_fixed_clock(int reading);
