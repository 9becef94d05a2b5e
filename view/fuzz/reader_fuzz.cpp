// libFuzzer entry: any bytes as a solutions file. The reader must answer
// with a result or a message, never crash; every record it calls intact,
// of the built-in run or of a puzzle run, must read back whole, one
// solution at a time, be planned step by step and draw; so must the whole
// solutions of a record cut short inside its last one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "view/output/builtin/page_render.h"
#include "view/output/grid_stl.h"
#include "view/output/puzzle_page.h"
#include "view/output/stl_writer.h"
#include "view/record/solutions_reader.h"
#include "view/steps/puzzle_assembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<run_record> runs;
    read_error error;
    if (!scan_run_records(text, runs, error)) {
        // A refusal always says where and what.
        if (error.what.empty() || error.line < 1) std::abort();
        return 0;
    }
    int64_t last_banner = 0;
    for (const run_record& run : runs) {
        // Records follow one another; a damaged one says where, at or after its banner.
        if (run.banner_line < last_banner) std::abort();
        last_banner = run.banner_line;
        if (!run.intact && (run.damage.what.empty() || run.damage.line < run.banner_line)) std::abort();
    }
    std::vector<record_action> plan;
    solution_reader reader;
    solution_picture solution{};
    puzzle_solution filling;
    for (const bool all_runs : {false, true}) {
        if (!plan_run_records(runs, all_runs, plan, error)) continue;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (plan[i] != record_action::draw) continue;
            const run_record& run = runs[i];
            start_run_solutions(text, run, static_cast<int32_t>(i + 1), reader);
            error = {};
            int32_t read = 0;
            const page_source source = {"fuzz.txt", static_cast<int32_t>(runs.size())};
            if (run.kind == record_kind::puzzle) {
                while (next_puzzle_solution(reader, run.puzzle, filling, error)) {
                    ++read;
                    // Every cell of the box in one copy, and each step's copy once.
                    const std::vector<assembly_step> steps = plan_puzzle_assembly(run.puzzle, filling);
                    std::vector<bool> seen(filling.copies.size(), false);
                    for (const assembly_step& step : steps) {
                        if (step.copy < 0 || static_cast<size_t>(step.copy) >= seen.size() ||
                            seen[static_cast<size_t>(step.copy)]) {
                            std::abort();
                        }
                        seen[static_cast<size_t>(step.copy)] = true;
                    }
                    if (steps.size() != filling.copies.size()) std::abort();
                    const std::string page = render_puzzle_page(filling, run.puzzle, source, "index.html");
                    if (page.find("</html>") == std::string::npos) std::abort();
                    if (piece_stl(run.puzzle.entries.at(0).cells, 20.0).size() < 84) std::abort();
                    // A piece of another grid as a solid of its cells' shapes (small ones: balls are
                    // sampled).
                    const std::vector<cube_pos>& first = run.puzzle.entries.at(0).cells;
                    if (run.puzzle.grid != grid_kind::cubes && first.size() <= 16 &&
                        grid_piece_stl(run.puzzle.grid, first, 20.0, 0.5).size() < 84)
                        std::abort();
                }
            } else {
                while (next_run_solution(reader, solution, error)) {
                    ++read;
                    const std::string page = render_solution_page(solution, source);
                    if (page.find("</html>") == std::string::npos) std::abort();
                }
            }
            // Every whole solution is read; a run cut short inside a solution
            // (drawn up to the one before) stops at its fault, no other.
            const bool stopped_at_the_cut = run.cut_short && error.line == run.damage.line;
            if ((!error.what.empty() && !stopped_at_the_cut) || read != run.solution_count) std::abort();
        }
    }
    return 0;
}
