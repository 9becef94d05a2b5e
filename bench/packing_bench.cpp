// Times the general packing search on one built-in sample puzzle, as a whole
// process: pellatro_packing_bench NAME [JOBS]. Prints the counts and the
// search's wall time on one line.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"

namespace {

// The parameter is a copy, so setting the flag leaves the caller's definition as it was. The
// pentominoes function takes no mirror argument and passes false, so the mirror samples get the
// flag here.
puzzle_definition with_mirror(puzzle_definition p) {
    p.mirror = true;
    return p;
}

struct sample {
    const char* name;
    puzzle_definition (*make)();
};

// Each entry holds a function, not a finished puzzle, so only the sample named on the command line
// is built. Factories that need arguments are wrapped in lambdas without captures, which convert
// to the plain function pointer in make.
const sample SAMPLES[] = {
    {"soma", [] { return soma_cube(false); }},
    {"soma-mirror", [] { return soma_cube(true); }},
    {"slothouber", slothouber_graatsma},
    {"pentominoes-3x20", [] { return pentominoes(3, 20); }},
    {"pentominoes-4x15", [] { return pentominoes(4, 15); }},
    {"pentominoes-5x12", [] { return pentominoes(5, 12); }},
    {"pentominoes-6x10", [] { return pentominoes(6, 10); }},
    {"pentominoes-2x3x10", [] { return pentominoes(2, 3, 10); }},
    {"pentominoes-2x3x10-mirror", [] { return with_mirror(pentominoes(2, 3, 10)); }},
    {"pentominoes-2x5x6", [] { return pentominoes(2, 5, 6); }},
    {"pentominoes-2x5x6-mirror", [] { return with_mirror(pentominoes(2, 5, 6)); }},
    {"pentominoes-3x4x5", [] { return pentominoes(3, 4, 5); }},
    {"built-in", built_in_puzzle},
    {"conway", conway_puzzle},
};

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count and an unknown sample name both exit with 2; a finished search exits
    // with 0.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: pellatro_packing_bench NAME [JOBS]; names:");
        for (const sample& s : SAMPLES) std::fprintf(stderr, " %s", s.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const int32_t jobs = argc == 3 ? static_cast<int32_t>(std::atoi(argv[2])) : 1;
    for (const sample& s : SAMPLES) {
        if (std::strcmp(s.name, argv[1]) != 0) continue;
        // The clock starts before s.make(), so building the puzzle counts as preparation.
        const auto start = std::chrono::steady_clock::now();
        std::vector<packing_piece_facts> facts;
        packing_plan_ptr plan = prepare_puzzle_search(s.make(), facts);
        const double prepared =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const packing_result result = run_packing_search(*plan, jobs, {});
        // Measured from the same start as prepared, so the total includes preparation: 0.2 s to
        // prepare and 1.0 s to search prints about 1.2 s, and the search alone is the difference.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %" PRId64 " solutions, %" PRId64 " fillings, %" PRId64
                    " nodes, %.3f s (%.3f s to prepare)\n",
                    s.name, result.solutions, result.fillings, result.nodes, seconds, prepared);
        return 0;
    }
    std::fprintf(stderr, "pellatro_packing_bench: no sample named %s\n", argv[1]);
    return 2;
}
