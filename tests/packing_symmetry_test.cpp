// The symmetry breaking against the plain enumeration: every filling listed
// with no symmetry broken, its classes worked out here from the pictures
// alone, and the program's search must report one filling of each class,
// standing for the class's size. The smaller puzzles are also counted by the
// slow independent counter.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "bench/packing_samples.h"
#include "tests/packing_support.h"

namespace {

struct symmetry_case {
    const char* name;
    puzzle_definition puzzle;
    bool ask_counter;  // small enough for the independent counter
    bool restricted;   // has a piece of one copy whose placements the search restricts
};

puzzle_definition with_mirror(puzzle_definition p, bool mirror) {
    p.mirror = mirror;
    p.name += mirror ? ", mirror" : "";
    return p;
}

const std::vector<cube_pos> RIGHT_SCREW = drawn_cells("##\n#.\n\n.#\n..");
const std::vector<cube_pos> LEFT_SCREW = drawn_cells("##\n#.\n\n..\n#.");
const std::vector<cube_pos> BRANCH = drawn_cells("##\n#.\n\n#.\n..");
const std::vector<cube_pos> L_TETRACUBE = drawn_cells("###\n#..");
const std::vector<cube_pos> T_TETRACUBE = drawn_cells("###\n.#.");
const std::vector<cube_pos> Z_TETRACUBE = drawn_cells("##.\n.##");
const std::vector<cube_pos> V_TRICUBE = drawn_cells("##\n#.");

// The six tetracubes of the Soma cube other than the tricube.
void add_soma_tetracubes(puzzle_definition& p) {
    add_piece(p, 'L', L_TETRACUBE, 1);
    add_piece(p, 'T', T_TETRACUBE, 1);
    add_piece(p, 'Z', Z_TETRACUBE, 1);
    add_piece(p, 'A', RIGHT_SCREW, 1);
    add_piece(p, 'B', LEFT_SCREW, 1);
    add_piece(p, 'P', BRANCH, 1);
}

std::vector<symmetry_case> cases() {
    std::vector<symmetry_case> out;
    // A cube with identical pieces.
    puzzle_definition small_cube = cuboid_puzzle("2x2x2 cube", 2, 2, 2, false);
    add_piece(small_cube, 'V', V_TRICUBE, 2);
    add_piece(small_cube, 'd', cuboid_cells(1, 1, 2), 1);
    out.push_back({"cube, identical pieces", small_cube, true, true});
    // Cubes with no piece of one copy: the first cell's placements restricted.
    out.push_back({"cube, no piece of one copy", slothouber_graatsma(), true, true});
    out.push_back(
        {"cube, no piece of one copy, mirror", with_mirror(slothouber_graatsma(), true), true, true});
    out.push_back({"cube 5x5x5, no piece of one copy", built_in_puzzle(), false, true});
    puzzle_definition rods = cuboid_puzzle("3x3x3 rods and tricubes", 3, 3, 3, false);
    add_piece(rods, 'V', V_TRICUBE, 5);
    add_piece(rods, 'I', cuboid_cells(1, 1, 3), 4);
    out.push_back({"cube, tricubes", rods, false, true});
    out.push_back({"cube, tricubes, mirror", with_mirror(rods, true), false, true});
    // The Soma cube: a chiral pair among its pieces.
    out.push_back({"cube, chiral pair", soma_cube(false), false, true});
    out.push_back({"cube, chiral pair, mirror", soma_cube(true), false, true});
    // A square prism with two entries of one shape and identical pieces.
    puzzle_definition prism = cuboid_puzzle("2x2x4 prism", 2, 2, 4, false);
    add_piece(prism, 'L', L_TETRACUBE, 1);
    add_piece(prism, 'J', drawn_cells("###\n..#"), 1);
    add_piece(prism, 'O', drawn_cells("##\n##"), 1);
    add_piece(prism, 'd', cuboid_cells(1, 1, 2), 2);
    out.push_back({"square prism, entries of one shape", prism, true, true});
    out.push_back({"square prism, entries of one shape, mirror", with_mirror(prism, true), true, true});
    // Three different sides.
    puzzle_definition three = cuboid_puzzle("2x3x4", 2, 3, 4, false);
    add_piece(three, 'V', V_TRICUBE, 4);
    add_piece(three, 'L', L_TETRACUBE, 3);
    out.push_back({"three different sides, no piece of one copy", three, false, false});
    out.push_back(
        {"three different sides, no piece of one copy, mirror", with_mirror(three, true), false, false});
    puzzle_definition mixed = cuboid_puzzle("2x3x4 mixed", 2, 3, 4, false);
    add_piece(mixed, 'V', V_TRICUBE, 2);
    add_piece(mixed, 'L', L_TETRACUBE, 3);
    add_piece(mixed, 'T', T_TETRACUBE, 1);
    add_piece(mixed, 'd', cuboid_cells(1, 1, 2), 1);
    out.push_back({"three different sides", mixed, false, true});
    out.push_back({"three different sides, mirror", with_mirror(mixed, true), false, true});
    // A chiral piece without its mirror image: reflections never apply.
    puzzle_definition chiral = cuboid_puzzle("2x2x3 with a screw", 2, 2, 3, true);
    add_piece(chiral, 'A', RIGHT_SCREW, 1);
    add_piece(chiral, 'V', V_TRICUBE, 2);
    add_piece(chiral, 'd', cuboid_cells(1, 1, 2), 1);
    out.push_back({"chiral piece set, mirror", chiral, true, true});
    out.push_back({"chiral piece set", with_mirror(chiral, false), true, true});
    // Flat boxes: the pentominoes, and a square one with mirror.
    out.push_back({"flat 3x20", pentominoes(3, 20), false, true});
    out.push_back({"flat 4x15", pentominoes(4, 15), false, true});
    puzzle_definition square = cuboid_puzzle("4x4 square", 4, 4, 1, true);
    add_piece(square, 'L', drawn_cells("###\n#.."), 2);
    add_piece(square, 'I', drawn_cells("####"), 1);
    add_piece(square, 'O', drawn_cells("##\n##"), 1);
    out.push_back({"flat square, mirror", square, true, true});
    // Shaped boxes: a cube without its centre column (eight symmetries), and
    // one without a row along an edge (a half turn keeps it).
    puzzle_definition ring = shaped_puzzle("ring", "###\n#.#\n###\n\n###\n#.#\n###\n\n###\n#.#\n###", false);
    add_soma_tetracubes(ring);
    out.push_back({"shaped ring", ring, false, true});
    out.push_back({"shaped ring, mirror", with_mirror(ring, true), false, true});
    puzzle_definition notch =
        shaped_puzzle("notch", "...\n###\n###\n\n###\n###\n###\n\n###\n###\n###", false);
    add_soma_tetracubes(notch);
    out.push_back({"shaped notch", notch, true, true});
    out.push_back({"shaped notch, mirror", with_mirror(notch, true), true, true});
    // A shaped flat box with identical pieces.
    puzzle_definition plus = shaped_puzzle("plus", ".##.\n####\n####\n.##.", false);
    add_piece(plus, 'L', drawn_cells("###\n#.."), 2);
    add_piece(plus, 'I', drawn_cells("##"), 2);
    out.push_back({"shaped flat, identical pieces", plus, true, false});
    // Cells that may stay empty and ranges of copies.
    puzzle_definition corners = shaped_puzzle("corners may stay empty", "+#\n##\n\n##\n#+", false);
    add_ranged_piece(corners, 'V', V_TRICUBE, 1, 2);
    add_ranged_piece(corners, 'd', cuboid_cells(1, 1, 2), 0, 3);
    add_ranged_piece(corners, 'u', cuboid_cells(1, 1, 1), 0, 2);
    out.push_back({"optional corners, ranges", corners, true, false});
    out.push_back({"optional corners, ranges, mirror", with_mirror(corners, true), true, false});
    puzzle_definition roomy = shaped_puzzle("room to spare", "####\n#++#\n####", false);
    add_ranged_piece(roomy, 'L', drawn_cells("###\n#.."), 0, 2);
    add_ranged_piece(roomy, 'J', drawn_cells("###\n..#"), 0, 2);
    add_ranged_piece(roomy, 'u', cuboid_cells(1, 1, 1), 0, 6);
    add_piece(roomy, 'I', cuboid_cells(1, 1, 2), 1);
    out.push_back({"flat, room to spare, entries of one shape", roomy, true, true});
    out.push_back(
        {"flat, room to spare, entries of one shape, mirror", with_mirror(roomy, true), true, true});
    // A chiral pair: reflections count with equal ranges, not with unequal ones.
    puzzle_definition pair = shaped_puzzle("chiral pair", "##\n#+\n\n##\n##\n\n+#\n##", true);
    add_ranged_piece(pair, 'A', RIGHT_SCREW, 0, 1);
    add_ranged_piece(pair, 'B', LEFT_SCREW, 0, 1);
    add_ranged_piece(pair, 'V', V_TRICUBE, 0, 2);
    add_ranged_piece(pair, 'd', cuboid_cells(1, 1, 2), 0, 2);
    add_ranged_piece(pair, 'u', cuboid_cells(1, 1, 1), 1, 3);
    out.push_back({"chiral pair, ranges, mirror", pair, false, false});
    puzzle_definition unequal = pair;
    unequal.pieces[1].count = 1;
    out.push_back({"chiral pair, unequal ranges, mirror", unequal, false, false});
    // Only ranges, no cell that may stay empty, and no piece of one copy.
    puzzle_definition ranged = cuboid_puzzle("ranges in a cube", 2, 2, 3, false);
    add_ranged_piece(ranged, 'V', V_TRICUBE, 0, 4);
    add_ranged_piece(ranged, 'd', cuboid_cells(1, 1, 2), 0, 6);
    out.push_back({"cuboid, ranges only", ranged, true, false});
    // Spare cells only, pieces that fit wholly on them.
    puzzle_definition spare = shaped_puzzle("spare layer", "##\n##\n\n++\n++", false);
    add_ranged_piece(spare, 'd', cuboid_cells(1, 1, 2), 2, 4);
    out.push_back({"spare layer", spare, true, false});
    return out;
}

// Lists every filling with no symmetry broken, finds the classes here, and
// checks that the program's search reports one filling of each class with
// the class's size.
void expect_one_solution_per_class(const symmetry_case& c, int32_t jobs,
                                   packing_branching branching = packing_branching::by_estimate) {
    const packing_run all = run_enumeration(c.puzzle, jobs, branching);
    std::set<filling_key> fillings;
    for (const packing_solution& s : all.solutions) {
        EXPECT_EQ(s.fillings, 1);
        fillings.insert(key_of(c.puzzle, s));
    }
    // Every filling listed once.
    EXPECT_EQ(fillings.size(), all.solutions.size());
    EXPECT_EQ(all.result.fillings, static_cast<int64_t>(fillings.size()));
    ASSERT_FALSE(fillings.empty()) << "a case with no filling shows nothing";

    // The classes, from the pictures.
    std::map<filling_key, size_t> class_of;
    std::vector<size_t> class_size;
    for (const filling_key& f : fillings) {
        if (class_of.count(f) != 0) continue;
        const std::set<filling_key> orbit = orbit_of(c.puzzle, f);
        for (const filling_key& g : orbit) {
            ASSERT_EQ(fillings.count(g), 1u) << "an image of a filling that the enumeration missed";
            class_of[g] = class_size.size();
        }
        class_size.push_back(orbit.size());
    }

    const packing_run broken = run_solver(c.puzzle, jobs, branching);
    EXPECT_EQ(broken.result.fillings, static_cast<int64_t>(fillings.size()));
    EXPECT_EQ(broken.result.solutions, static_cast<int64_t>(class_size.size()));
    std::set<size_t> classes_seen;
    for (const packing_solution& s : broken.solutions) {
        const filling_key f = key_of(c.puzzle, s);
        ASSERT_EQ(fillings.count(f), 1u) << "solution " << s.number << " is no filling";
        const size_t k = class_of[f];
        EXPECT_TRUE(classes_seen.insert(k).second) << "solution " << s.number << " repeats a class";
        EXPECT_EQ(s.fillings, static_cast<int64_t>(class_size[k])) << "solution " << s.number;
    }
    // Restricting a piece of one copy searches less than the enumeration.
    if (c.restricted && class_size.size() < fillings.size()) {
        EXPECT_LT(broken.result.nodes, all.result.nodes);
    }

    if (c.ask_counter) {
        const auto [counted_fillings, counted_solutions] = oracle_counts(c.puzzle);
        EXPECT_EQ(counted_fillings, static_cast<int64_t>(fillings.size()));
        EXPECT_EQ(counted_solutions, static_cast<int64_t>(class_size.size()));
    }
}

void PrintTo(const symmetry_case& c, std::ostream* out) { *out << c.name; }

class PackingSymmetry : public testing::TestWithParam<symmetry_case> {};

TEST_P(PackingSymmetry, OneSolutionPerClassOfTheEnumeration) { expect_one_solution_per_class(GetParam(), 1); }

// Branching on the most constrained column at every depth, both the
// enumeration and the search: the same fillings, one solution per class.
TEST_P(PackingSymmetry, OneSolutionPerClassBranchingOnTheMostConstrained) {
    expect_one_solution_per_class(GetParam(), 2, packing_branching::most_constrained);
}

std::string case_name(const testing::TestParamInfo<symmetry_case>& info) {
    std::string out;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Puzzles, PackingSymmetry, testing::ValuesIn(cases()), case_name);

// No one has published its count: the search's is checked against the
// enumeration's classes instead.
TEST(PackingSymmetryConway, AgainstTheEnumeration) {
    expect_one_solution_per_class({"Conway's puzzle", conway_puzzle(), false, true}, 4);
}

}  // namespace
