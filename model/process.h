// What the program shares with the world outside: the name of its solutions
// file, its exit codes and the stop on a failed consistency check.
#pragma once

constexpr const char* SOLUTIONS_FILE_NAME = "PellatroSolutions.txt";

// Exit status when the solutions file cannot be opened or written.
constexpr int EXIT_SOLUTIONS_FILE = 1;

// Exit status of a run that cannot get the memory it needs.
constexpr int EXIT_OUT_OF_MEMORY = 1;

// Exit status of a failed consistency check.
constexpr int EXIT_INCONSISTENT = 3;

// Flushes the console and ends the program with EXIT_INCONSISTENT.
[[noreturn]] void stop_program_abnormally();
