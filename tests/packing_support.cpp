/*
 * Runs puzzles through the search while callbacks gather what it reports, and recasts solutions so
 * that tests can compare them without relying on copy numbers or on which entry a piece came from.
 * Both kinds of run end in run_plan and differ only in how the plan is prepared. key_of turns a
 * solution into a set of classes and sorted cells, and orbit_of moves such a set by the box's
 * symmetries; both take their classes from shape_classifier, so their keys can be compared. For a
 * second opinion, puzzle_toml writes the puzzle as text, which an outside program counts.
 */
#include "tests/packing_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "app/puzzle_search.h"
#include "pieces/polycube.h"

namespace {

// The context is the packing_run that run_plan puts in its events. Nothing is locked here, so the
// search has to make these calls one at a time, whatever the number of jobs.
void keep_solution(void* context, const packing_solution& solution) {
    static_cast<packing_run*>(context)->solutions.push_back(solution);
}

void keep_progress(void* context, const packing_progress& progress) {
    static_cast<packing_run*>(context)->progress.push_back(progress);
}

packing_run run_plan(packing_plan_ptr plan, std::vector<packing_piece_facts> facts, int32_t jobs) {
    packing_run run;
    run.facts = std::move(facts);
    const packing_events events{&run, keep_solution, keep_progress};
    run.result = run_packing_search(*plan, jobs, events);
    return run;
}

// Undoes puzzle_cell_index, where x runs fastest and z slowest. In a 3x3x2 box index 14 gives x =
// 14 % 3 = 2, y = (14 / 3) % 3 = 1 and z = 14 / 9 = 1, and 2 + 3 * 1 + 9 * 1 is 14 again.
cube_pos cell_at(const cube_pos& size, int32_t index) {
    return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

// The class of a piece by its shape: the index of the first entry whose
// shape is a rotation of it, -1 for none; remembered by normalised cells.
struct shape_classifier {
    explicit shape_classifier(const puzzle_definition& puzzle) {
        for (const puzzle_piece& piece : puzzle.pieces) entry_shapes.push_back(canonical_shape(piece.cells));
    }
    int32_t operator()(const std::vector<cube_pos>& cells) {
        std::vector<int32_t> flat;
        for (const cube_pos& c : normalize_cells(cells)) flat.insert(flat.end(), {c.x, c.y, c.z});
        // A shape of no class is remembered as -1 too, so canonical_shape runs once for each
        // distinct list of normalised cells, however many fillings hold it.
        if (const auto found = known.find(flat); found != known.end()) return found->second;
        const std::vector<cube_pos> shape = canonical_shape(cells);
        int32_t klass = -1;
        // Stopping at the first match gives entries of one shape the same class: a second L entry
        // takes the index of the first.
        for (size_t e = 0; e < entry_shapes.size() && klass < 0; ++e) {
            if (entry_shapes[e] == shape) klass = static_cast<int32_t>(e);
        }
        known.emplace(flat, klass);
        return klass;
    }
    std::vector<std::vector<cube_pos>> entry_shapes;
    std::map<std::vector<int32_t>, int32_t> known;
};

}  // namespace

packing_run run_solver(const puzzle_definition& puzzle, int32_t jobs, packing_branching branching) {
    std::vector<packing_piece_facts> facts;
    packing_options options;
    options.branching = branching;
    // The plan is made in its own statement because it fills facts, which the next line moves
    // from; arguments of one call have no fixed order.
    packing_plan_ptr plan = prepare_puzzle_search(puzzle, facts, options);
    return run_plan(std::move(plan), std::move(facts), jobs);
}

packing_run run_enumeration(const puzzle_definition& puzzle, int32_t jobs, packing_branching branching) {
    std::vector<packing_piece_facts> facts;
    packing_options options;
    options.branching = branching;
    packing_plan_ptr plan = prepare_packing(puzzle, facts, options);
    return run_plan(std::move(plan), std::move(facts), jobs);
}

filling_key key_of(const puzzle_definition& puzzle, const packing_solution& solution) {
    std::map<int32_t, std::vector<int32_t>> cells_of_copy;
    std::map<int32_t, int32_t> entry_of_copy;
    // Cells are visited by rising index, so each copy's list is already sorted, as orbit_of's
    // images are. A negative copy marks a cell left empty.
    for (size_t i = 0; i < solution.copy_of_cell.size(); ++i) {
        const int32_t copy = solution.copy_of_cell[i];
        if (copy < 0) continue;
        cells_of_copy[copy].push_back(static_cast<int32_t>(i));
        entry_of_copy[copy] = solution.entry_of_cell[i];
    }
    shape_classifier class_of_shape(puzzle);
    filling_key key;
    for (const auto& [copy, cells] : cells_of_copy) {
        std::vector<cube_pos> shape;
        for (int32_t c : cells) shape.push_back(cell_at(puzzle.size, c));
        // The copy number is dropped and the class comes from the shape, so swapping two equal
        // pieces, or two entries of one shape, leaves the key the same.
        key.insert({class_of_shape(shape), cells});
    }
    return key;
}

std::set<filling_key> orbit_of(const puzzle_definition& puzzle, const filling_key& filling) {
    std::vector<cube_matrix> matrices(cube_rotations().begin(), cube_rotations().end());
    if (puzzle.mirror) matrices.insert(matrices.end(), cube_reflections().begin(), cube_reflections().end());
    std::set<int32_t> box;
    for (const cube_pos& c : puzzle.box_cells) box.insert(puzzle_cell_index(puzzle.size, c));
    std::set<int32_t> optional;
    for (const cube_pos& c : puzzle.optional_cells) optional.insert(puzzle_cell_index(puzzle.size, c));
    shape_classifier class_of_shape(puzzle);
    // A reflection counts only where the filling's mirror image is a filling
    // too: every piece's mirror image of some class, each class within its
    // range of copies.
    std::map<int32_t, std::pair<int32_t, int32_t>> range_of_class;
    for (const puzzle_piece& piece : puzzle.pieces) {
        // Entries of one shape add up: L and J tetracubes of one copy each are rotations of one
        // another, so class 0 gets the range 2 to 2.
        auto& range = range_of_class[class_of_shape(piece.cells)];
        range.first += piece.count;
        range.second += piece.most_copies();
    }
    // One reflection is enough to test, since any other is this one followed by a rotation, and a
    // rotation changes no class.
    auto mirror_image_fills = [&](const filling_key& f) {
        std::map<int32_t, int32_t> copies;
        const cube_matrix flip_x{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        for (const auto& [klass, cells] : f) {
            std::vector<cube_pos> shape;
            for (int32_t c : cells) shape.push_back(cell_at(puzzle.size, c));
            const int32_t image = class_of_shape(transform_cells(flip_x, shape));
            if (image < 0) return false;
            ++copies[image];
        }
        for (const auto& [klass, range] : range_of_class) {
            // Indexing copies gives 0 for a class the image lacks, so a missing piece still fails
            // a range that starts above 0.
            if (copies[klass] < range.first || copies[klass] > range.second) return false;
        }
        return true;
    };
    // The rotations were put in first, so cutting the list to their number drops just the
    // reflections.
    if (!puzzle.mirror || !mirror_image_fills(filling)) matrices.resize(cube_rotations().size());
    std::set<filling_key> orbit;
    for (const cube_matrix& m : matrices) {
        // Matrices turn about the origin and can make coordinates negative. The shift back is
        // taken from the whole box, not from each piece, so that pieces keep their places relative
        // to one another.
        cube_pos least{INT32_MAX, INT32_MAX, INT32_MAX};
        for (const cube_pos& c : puzzle.box_cells) {
            const cube_pos i = apply_matrix(m, c);
            least = {std::min(least.x, i.x), std::min(least.y, i.y), std::min(least.z, i.z)};
        }
        auto image_index = [&](int32_t index) {
            const cube_pos i = apply_matrix(m, cell_at(puzzle.size, index));
            const cube_pos c{i.x - least.x, i.y - least.y, i.z - least.z};
            if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= puzzle.size.x || c.y >= puzzle.size.y ||
                c.z >= puzzle.size.z) {
                return -1;
            }
            return puzzle_cell_index(puzzle.size, c);
        };
        bool onto_box = true;
        // Distinct cells have distinct images, so if each lands in the set, the set maps onto
        // itself; -1 is in neither set. Optional cells are tested apart, or a cell that must be
        // filled could land on one that may stay empty.
        for (int32_t c : box) onto_box = onto_box && box.count(image_index(c)) == 1;
        for (int32_t c : optional) onto_box = onto_box && optional.count(image_index(c)) == 1;
        if (!onto_box) continue;
        filling_key image;
        bool valid = true;
        for (const auto& [klass, cells] : filling) {
            std::vector<int32_t> moved;
            std::vector<cube_pos> shape;
            for (int32_t c : cells) {
                moved.push_back(image_index(c));
                shape.push_back(cell_at(puzzle.size, moved.back()));
            }
            std::sort(moved.begin(), moved.end());
            // A reflection can change the class, as from one screw to the other, so it is worked
            // out afresh from the moved cells.
            const int32_t image_class = class_of_shape(shape);
            if (image_class < 0) valid = false;
            image.insert({image_class, moved});
        }
        // Symmetries that give the same image add it once. A filling kept by a half turn in a box
        // with four rotations has an orbit of 2, not 4.
        if (valid) orbit.insert(image);
    }
    return orbit;
}

namespace {

// Draws layers by rising z with a blank line between them: cells (0,0,0), (1,0,0) and (0,0,1) give
// "##", a blank line, then "#.". The size comes from cells alone, so optional cells must lie among
// them; there '+' wins over '#'.
std::string drawing(const std::vector<cube_pos>& cells, const std::vector<cube_pos>& optional = {}) {
    cube_pos size{0, 0, 0};
    for (const cube_pos& c : cells)
        size = {std::max(size.x, c.x + 1), std::max(size.y, c.y + 1), std::max(size.z, c.z + 1)};
    std::string out;
    for (int32_t z = 0; z < size.z; ++z) {
        if (z > 0) out += "\n";
        for (int32_t y = 0; y < size.y; ++y) {
            for (int32_t x = 0; x < size.x; ++x) {
                const cube_pos c{x, y, z};
                const bool filled = std::find(cells.begin(), cells.end(), c) != cells.end();
                const bool may = std::find(optional.begin(), optional.end(), c) != optional.end();
                out += may ? '+' : filled ? '#' : '.';
            }
            out += "\n";
        }
    }
    return out;
}

}  // namespace

std::string puzzle_toml(const puzzle_definition& puzzle) {
    std::string out = "name = \"" + puzzle.name + "\"\n";
    if (puzzle.box_is_shape) {
        out += "box = \"\"\"\n" + drawing(puzzle.box_cells, puzzle.optional_cells) + "\"\"\"\n";
    } else {
        out += "box = [" + std::to_string(puzzle.size.x) + ", " + std::to_string(puzzle.size.y) + ", " +
               std::to_string(puzzle.size.z) + "]\n";
    }
    out += puzzle.mirror ? "mirror = true\n" : "mirror = false\n";
    // A limit of 0 is written, since it allows no hole at all; a negative one means no limit was
    // set, and the line is left out.
    if (puzzle.max_holes >= 0) out += "max_holes = " + std::to_string(puzzle.max_holes) + "\n";
    for (const puzzle_piece& piece : puzzle.pieces) {
        std::string count = std::to_string(piece.count);
        if (piece.optional_copies > 0) {
            count.insert(0, 1, '[');
            count.append(", ").append(std::to_string(piece.most_copies())).append("]");
        }
        out += "\n[[piece]]\nname = \"" + std::string(1, piece.name) + "\"\nshape = \"\"\"\n" +
               drawing(piece.cells) + "\"\"\"\ncount = " + count + "\n";
    }
    return out;
}

std::pair<int64_t, int64_t> oracle_counts(const puzzle_definition& puzzle) {
    return oracle_counts_of_file(puzzle_toml(puzzle));
}

std::pair<int64_t, int64_t> oracle_counts_of_file(const std::string& text, const char* counter) {
    const std::pair<int64_t, int64_t> failed{-1, -1};
    // mkstemp writes the name it chose over the X's, so this has to be a writable array.
    char path[] = "/tmp/pellatro-puzzle-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        ADD_FAILURE() << "no scratch file for the independent counter";
        return failed;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::string answer;
    // Stays -1 when the command cannot be started, so that case fails the same check as a counter
    // that exits with an error.
    int status = -1;
    if (written) {
        // Error output joins the answer, so the failure message below can show what the counter
        // complained of.
        const std::string command = std::string("'") + counter + "' " + path + " 2>&1";
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer += buffer;
            status = pclose(pipe);
        }
    }
    // pclose has waited for the counter to end, so the file is no longer needed.
    unlink(path);
    long long fillings = 0;
    long long solutions = 0;
    char end = '\0';
    // The third conversion takes the character right after the second number, which must be a
    // newline: "fillings 4, solutions 2" and a newline gives 4 and 2, while "solutions 2x" is
    // refused.
    if (!written || status != 0 ||
        std::sscanf(answer.c_str(), "fillings %lld, solutions %lld%c", &fillings, &solutions, &end) != 3 ||
        end != '\n') {
        ADD_FAILURE() << "the independent counter " << counter << " did not count the puzzle (status "
                      << status << "): " << answer << "\nthe puzzle:\n"
                      << text;
        return failed;
    }
    return {fillings, solutions};
}
