// pellatro: solves the built-in 5x5x5 packing puzzle by exhaustive search.
#include "search/driver.h"

int main() { return run_program(); }
