// End-to-end tests of --disassemble on puzzle runs: the built program on a
// small frame of dominoes, its verdicts, levels and moves replayed on the
// record's cells, with --apart-only, groups and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_run.h"
#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

using e2e::lines_of;
using e2e::mask_times;
using e2e::read_file;
using e2e::run_in;
using e2e::run_result;
using e2e::scratch_folder;
using e2e::write_file;

constexpr const char* SOLUTIONS_NAME = "PellatroSolutions.txt";
const fs::path PUZZLES = fs::path(PELLATRO_SOURCE_DIR) / "puzzles";

std::string puzzle(const char* name) { return (PUZZLES / name).string(); }

// --disassemble: two dominoes in a frame with a cavity of 3 x 2 cells and an
// opening of two cells above it. Some fillings leave the dominoes room to
// slide under the opening, some lock one of them in for good.

constexpr const char* DOMINOES_IN_A_FRAME =
    "name = \"Two dominoes in a frame\"\n"
    "box = "
    "\"\"\"\n#####\n#####\n#####\n#####\n\n#####\n#+++#\n#+++#\n#####\n\n#####\n#+###\n#+###\n#####\n\"\"\"\n"
    "[[piece]]\nname = \"F\"\n"
    "shape = "
    "\"\"\"\n#####\n#####\n#####\n#####\n\n#####\n#...#\n#...#\n#####\n\n#####\n#.###\n#.###\n#####\n\"\"\"\n"
    "[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\ncount = 2\n";

// A solution of the record as the replay below needs it.
struct recorded_solution {
    std::vector<std::vector<std::array<int, 3>>> copies;  // cells of each copy, in the Placed line's order
    std::string verdict;                                  // the line after the Placed line
    std::string moves;                                    // the Moves line, or ""
};

std::vector<recorded_solution> solutions_of_record(const std::string& record, std::array<int, 3>& box) {
    std::vector<recorded_solution> found;
    const std::vector<std::string> lines = lines_of(record);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Box ", 0) == 0)
            std::sscanf(lines[i].c_str(), "Box %dx%dx%d", &box[0], &box[1], &box[2]);
        if (lines[i].rfind("Placed ", 0) != 0) continue;
        recorded_solution solution;
        size_t at = 7;
        while (at < lines[i].size()) {
            size_t end = lines[i].find(' ', at);
            if (end == std::string::npos) end = lines[i].size();
            std::vector<std::array<int, 3>> cells;
            for (size_t c = lines[i].find(':', at) + 1; c < end;) {
                const int index = std::stoi(lines[i].substr(c));
                cells.push_back({index % box[0], index / box[0] % box[1], index / (box[0] * box[1])});
                c = lines[i].find_first_of(", ", c);
                c = c == std::string::npos || c >= end ? end : c + 1;
            }
            solution.copies.push_back(cells);
            at = end + 1;
        }
        if (i + 1 < lines.size()) solution.verdict = lines[i + 1];
        if (i + 2 < lines.size() && lines[i + 2].rfind("Moves ", 0) == 0) solution.moves = lines[i + 2];
        found.push_back(solution);
    }
    return found;
}

// Plays a Moves line on the copies: each move of copies of one part, free of
// the part's other copies at every cell of its way; "*" takes the copies
// out, splitting the part, and must meet nothing however far it goes. At the
// end every part is one copy. The moves up to the first removal, or -1.
int replay_moves(const recorded_solution& solution) {
    const size_t n = solution.copies.size();
    std::vector<std::array<int, 3>> offset(n, {0, 0, 0});
    std::vector<std::set<size_t>> parts{{}};
    for (size_t c = 0; c < n; ++c) parts[0].insert(c);
    int first = -1;
    int made = 0;
    std::istringstream words(solution.moves.substr(6));
    for (std::string word; words >> word;) {
        ++made;
        const size_t sign = word.find_first_of("+-");
        std::set<size_t> moving;
        for (size_t c = 0; c < sign;
             c = word.find(',', c) == std::string::npos ? sign : word.find(',', c) + 1) {
            moving.insert(static_cast<size_t>(std::stoi(word.substr(c))) - 1);
        }
        const int axis = word[sign + 1] - 'x';
        const int step = word[sign] == '+' ? 1 : -1;
        const bool removal = word.back() == '*';
        const int distance = removal ? 20 : std::stoi(word.substr(sign + 2));
        auto part = std::find_if(parts.begin(), parts.end(), [&](const std::set<size_t>& p) {
            return std::includes(p.begin(), p.end(), moving.begin(), moving.end());
        });
        if (part == parts.end() || part->size() == moving.size()) return -1;
        std::set<std::array<int, 3>> held;
        for (size_t c : *part) {
            if (moving.count(c) != 0) continue;
            for (auto cell : solution.copies[c]) {
                for (int a = 0; a < 3; ++a) cell[static_cast<size_t>(a)] += offset[c][static_cast<size_t>(a)];
                held.insert(cell);
            }
        }
        for (int k = 1; k <= distance; ++k) {
            for (size_t c : moving) {
                offset[c][static_cast<size_t>(axis)] += step;
                for (auto cell : solution.copies[c]) {
                    for (int a = 0; a < 3; ++a)
                        cell[static_cast<size_t>(a)] += offset[c][static_cast<size_t>(a)];
                    if (held.count(cell) != 0) return -1;
                }
            }
        }
        if (removal) {
            if (first < 0) first = made;
            for (size_t c : moving) part->erase(c);
            parts.push_back(moving);
        }
    }
    for (const std::set<size_t>& part : parts) {
        if (part.size() != 1) return -1;
    }
    return first;
}

TEST(PuzzleDisassembly, EachSolutionSaysWhetherItComesApartAndTheRecordHoldsItsMoves) {
    scratch_folder folder;
    write_file(folder / "frame.toml", DOMINOES_IN_A_FRAME);
    const run_result result = run_in(folder.path(), {"--puzzle", "frame.toml", "--disassemble"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\n\nDisassembly analysed\nSolution 1\n"), std::string::npos);
    const std::string record = read_file(folder / SOLUTIONS_NAME);
    std::array<int, 3> box{0, 0, 0};
    const std::vector<recorded_solution> solutions = solutions_of_record(record, box);
    EXPECT_EQ(box, (std::array<int, 3>{5, 4, 3}));
    ASSERT_EQ(solutions.size(), 53U);
    int come_apart = 0;
    int locked = 0;
    for (size_t s = 0; s < solutions.size(); ++s) {
        const recorded_solution& solution = solutions[s];
        SCOPED_TRACE("Solution " + std::to_string(s + 1));
        if (solution.verdict == "Does not come apart") {
            ++locked;
            EXPECT_EQ(solution.moves, "");
            continue;
        }
        ASSERT_EQ(solution.verdict.rfind("Comes apart, level ", 0), 0U) << solution.verdict;
        ++come_apart;
        EXPECT_EQ(replay_moves(solution), std::stoi(solution.verdict.substr(19))) << solution.moves;
    }
    EXPECT_EQ(come_apart, 23);
    EXPECT_EQ(locked, 30);
    EXPECT_NE(result.out.find("All branches exhausted, 53 solutions, 53 fillings, 23 come apart\n"),
              std::string::npos);
    // The console says the same of each solution, without the moves.
    std::string without_placed_and_moves;
    for (const std::string& line : lines_of(record)) {
        if (line.rfind("Placed ", 0) != 0 && line.rfind("Moves ", 0) != 0)
            without_placed_and_moves += line + "\n";
    }
    EXPECT_EQ(mask_times(result.out), mask_times(without_placed_and_moves));
}

// Solution 2 of the frame: the dominoes stand side by side along y, one in
// the column under the opening; that one lifts out, the other slides two
// cells along +x and lifts out after it.
TEST(PuzzleDisassembly, ASolutionKnownByHand) {
    scratch_folder folder;
    write_file(folder / "frame.toml", DOMINOES_IN_A_FRAME);
    EXPECT_EQ(run_in(folder.path(), {"--puzzle", "frame.toml", "-d", "-q"}).status, 0);
    const std::string record = read_file(folder / SOLUTIONS_NAME);
    const size_t second = record.find("Solution 2\n");
    ASSERT_NE(second, std::string::npos);
    const std::vector<std::string> lines = lines_of(record.substr(second));
    ASSERT_GE(lines.size(), 8U);
    EXPECT_EQ(lines[5],
              "Placed F:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,29,30,34,35,"
              "36,37,38,39,40,41,42,43,44,45,46,47,49,50,51,52,54,55,56,57,58,59 d:26,31 d:48,53");
    EXPECT_EQ(lines[6], "Comes apart, level 1.2");
    EXPECT_EQ(lines[7], "Moves 3+z* 2+x2 2+z*");
}

// --apart-only: the solutions that do not come apart are left out of the
// console and the record, and still counted; on three threads the same.
TEST(PuzzleDisassembly, ApartOnlyAndJobsGiveTheSameOutputInTheSameOrder) {
    scratch_folder one;
    scratch_folder three;
    write_file(one / "frame.toml", DOMINOES_IN_A_FRAME);
    write_file(three / "frame.toml", DOMINOES_IN_A_FRAME);
    const run_result alone = run_in(one.path(), {"--puzzle", "frame.toml", "-d", "--apart-only"});
    const run_result shared =
        run_in(three.path(), {"--puzzle", "frame.toml", "--apart-only", "-d", "-j", "3"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(mask_times(shared.out), mask_times(alone.out));
    const std::string record = read_file(one / SOLUTIONS_NAME);
    EXPECT_EQ(mask_times(read_file(three / SOLUTIONS_NAME)), mask_times(record));
    EXPECT_NE(alone.out.find("\nDisassembly analysed, the solutions that do not come apart left out\n"),
              std::string::npos);
    EXPECT_EQ(alone.out.find("Does not come apart"), std::string::npos);
    EXPECT_EQ(record.find("Does not come apart"), std::string::npos);
    std::array<int, 3> box{0, 0, 0};
    EXPECT_EQ(solutions_of_record(record, box).size(), 23U);
    // The solutions kept are numbered among themselves: the first to come
    // apart, the second found, is Solution 1, the last Solution 23.
    const std::string all_record = [] {
        scratch_folder every;
        write_file(every / "frame.toml", DOMINOES_IN_A_FRAME);
        run_in(every.path(), {"--puzzle", "frame.toml", "-d"});
        return read_file(every / SOLUTIONS_NAME);
    }();
    const auto placed_of = [](const std::string& text, const char* header) {
        const size_t at = text.find(header);
        if (at == std::string::npos) return std::string();
        const size_t placed = text.find("Placed ", at);
        return text.substr(placed, text.find('\n', placed) - placed);
    };
    EXPECT_EQ(placed_of(record, "Solution 1\n"), placed_of(all_record, "Solution 2\n"));
    EXPECT_NE(record.find("Solution 23\n"), std::string::npos);
    EXPECT_EQ(record.find("Solution 24\n"), std::string::npos);
    EXPECT_NE(alone.out.find("All branches exhausted, 53 solutions, 53 fillings, 23 come apart\n"),
              std::string::npos);
    // Without --disassemble nothing is said of it.
    scratch_folder plain;
    write_file(plain / "frame.toml", DOMINOES_IN_A_FRAME);
    const run_result without = run_in(plain.path(), {"--puzzle", "frame.toml"});
    EXPECT_EQ(without.out.find("come apart"), std::string::npos);
    EXPECT_EQ(without.out.find("Comes apart"), std::string::npos);
    EXPECT_EQ(without.out.find("Disassembly"), std::string::npos);
    EXPECT_NE(without.out.find("All branches exhausted, 53 solutions, 53 fillings\n"), std::string::npos);
}

// The frame and the dominoes of one group: no solution needs taking apart.
TEST(PuzzleDisassembly, AGroupFromThePuzzleFileNeedsNoTakingApart) {
    std::string grouped = DOMINOES_IN_A_FRAME;
    for (size_t at = grouped.find("[[piece]]\n"); at != std::string::npos;
         at = grouped.find("[[piece]]\n", at + 1)) {
        grouped.insert(at + 10, "group = 7\n");
    }
    scratch_folder folder;
    write_file(folder / "frame.toml", grouped);
    const run_result result = run_in(folder.path(), {"--puzzle", "frame.toml", "-d", "-q"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("53 solutions, 53 fillings, 53 come apart\n"), std::string::npos) << result.out;
    const std::string record = read_file(folder / SOLUTIONS_NAME);
    EXPECT_NE(record.find("Comes apart, level 0\nMoves\n"), std::string::npos);
}

// A frame of group 1 with a cell shut inside it and one open at its top, and
// two unit cubes of groups 1 and 2. The cubes are interchangeable, so the
// cube of the frame's group may be the one shut in: level 1 whichever table
// comes first (the copies go to the tables by their first cells).
TEST(PuzzleDisassembly, IdenticalPiecesOfTwoGroupsWhateverTheOrderOfTheirTables) {
    const std::string frame =
        "box = [3, 3, 5]\n[[piece]]\nname = \"F\"\ngroup = 1\nshape = "
        "\"\"\"\n###\n###\n###\n\n###\n#.#\n###\n\n"
        "###\n###\n###\n\n###\n###\n###\n\n###\n#.#\n###\n\"\"\"\n";
    const std::string one = "[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\ngroup = 1\n";
    const std::string two = "[[piece]]\nname = \"b\"\nsize = [1, 1, 1]\ngroup = 2\n";
    for (const std::string& cubes : {one + two, two + one}) {
        scratch_folder folder;
        write_file(folder / "cage.toml", frame + cubes);
        const run_result result = run_in(folder.path(), {"--puzzle", "cage.toml", "-d"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Comes apart, level 1\n"), std::string::npos) << cubes << result.out;
    }
}

// Many solutions on several threads: Conway's puzzle, all of whose
// solutions come apart, the same on one thread and on four.
TEST(PuzzleDisassembly, JobsOnAPuzzleOfManySolutions) {
    scratch_folder one;
    scratch_folder four;
    const run_result alone = run_in(one.path(), {"--puzzle", puzzle("conway.toml"), "-d"});
    const run_result shared = run_in(four.path(), {"--puzzle", puzzle("conway.toml"), "-d", "-j4"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(mask_times(shared.out), mask_times(alone.out));
    EXPECT_EQ(mask_times(read_file(four / SOLUTIONS_NAME)), mask_times(read_file(one / SOLUTIONS_NAME)));
    EXPECT_NE(alone.out.find("All branches exhausted, 1144 solutions, 27456 fillings, 1144 come apart\n"),
              std::string::npos);
}

// The bundled sliding design: its one solution comes apart in more than one
// separation, the rod first and then the domino after a move across its slot.
TEST(PuzzleDisassembly, TheBundledSlidersComeApartAtLevelOneTwo) {
    scratch_folder folder;
    const run_result result = run_in(folder.path(), {"--puzzle", puzzle("two-sliders.toml"), "-d"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\nComes apart, level 1.2\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("All branches exhausted, 1 solutions, 8 fillings, 1 come apart\n"),
              std::string::npos)
        << result.out;
}

// Six identical cubes in a cavity of 4 x 4 cells: shut in, they are locked
// (a search that tells the cubes apart meets 5,765,760 states, one that
// takes copies of a shape as one a few thousand); with a window in the lid
// they come apart.
TEST(PuzzleDisassembly, SixCubesInACavityOfFourByFour) {
    const fs::path designs = fs::path(PELLATRO_SOURCE_DIR) / "tests/fixtures/disassembly";
    const std::array<std::pair<const char*, const char*>, 2> cases{{
        {"six-cubes-shut.toml", "\nDoes not come apart\n"},
        {"six-cubes-window.toml", "\nComes apart, level 2.2.3.2.2.2\n"},
    }};
    for (const auto& [name, verdict] : cases) {
        scratch_folder folder;
        const run_result result = run_in(folder.path(), {"--puzzle", (designs / name).string(), "-d"});
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_NE(result.out.find(verdict), std::string::npos) << name << ": " << result.out;
        EXPECT_NE(result.out.find("All branches exhausted, 1 solutions, 1 fillings"), std::string::npos)
            << result.out;
    }
}

}  // namespace
