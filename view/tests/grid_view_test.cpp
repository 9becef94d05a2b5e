// Records of puzzle runs on the grids other than cubes: read back as the
// fillings they were written from, refused where a cell is no cell of the
// grid or a copy is not its piece; and their pages, which draw every cell
// as its solid, lift the grid's layers apart and take every copy in a step.
#include <gtest/gtest.h>

#include <algorithm>

#include "view/output/puzzle_page.h"
#include "view/record/solutions_reader.h"
#include "view/steps/apart_steps.h"
#include "view/steps/puzzle_assembly.h"
#include "view/tests/grid_fixtures.h"

namespace {

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct grid_case {
    grid_filling filling;
    int32_t layers;
    const char* top_caption;
};

std::vector<grid_case> grid_cases() {
    return {{prism_triangle_filling(), 2, "z = 2 (top)"},
            {ball_pyramid_filling(), 3, "z = 3 (top)"},
            {rhombic_pair_filling(), 3, "cube layer 3 (top)"},
            {tetra_octa_filling(), 2, "cube layer 2 (top)"}};
}

}  // namespace

TEST(GridRecord, ReadsEachGridsFillingAsItWasWritten) {
    for (const grid_case& c : grid_cases()) {
        const grid_filling& f = c.filling;
        solutions_file_view view;
        read_error error;
        ASSERT_TRUE(parse_solutions_text(grid_record(f), view, error))
            << f.name << ": " << format_read_error("F", error);
        ASSERT_EQ(view.runs.size(), 1u);
        const puzzle_header& h = view.runs[0].puzzle;
        EXPECT_EQ(h.grid, f.grid) << f.name;
        ASSERT_EQ(view.puzzle_solutions.size(), 1u);
        const puzzle_solution& s = view.puzzle_solutions[0];
        ASSERT_EQ(s.copies.size(), f.copies.size()) << f.name;
        for (const auto& [name, cells] : f.copies) {
            std::vector<int32_t> index;
            for (const cube_pos& p : cells) index.push_back(p.x + h.size.x * (p.y + h.size.y * p.z));
            std::sort(index.begin(), index.end());
            const int32_t copy = s.copy_at.at(static_cast<size_t>(index[0]));
            ASSERT_GE(copy, 0) << f.name;
            EXPECT_EQ(s.copies[static_cast<size_t>(copy)].cells, index) << f.name;
            EXPECT_EQ(h.entries[static_cast<size_t>(s.copies[static_cast<size_t>(copy)].entry)].name, name);
        }
    }
}

TEST(GridRecord, RefusesWhatIsNoCellOfItsGridOrNoCopyOfItsPiece) {
    // A helix of four balls and its mirror image: no turn makes one the other.
    const std::vector<cube_pos> helix = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {2, 2, 2}};
    const std::vector<cube_pos> mirrored = {{6, 0, 0}, {5, 1, 0}, {4, 1, 1}, {4, 2, 2}};
    // A second copy of two balls that takes a position between balls.
    const grid_filling padding = {
        "Pair", grid_kind::spheres, {{'A', {{0, 0, 0}, {1, 1, 0}}}, {'A', {{2, 0, 0}, {3, 0, 0}}}}};
    struct refusal {
        std::string text;
        std::string message;
    };
    std::string bad_grid = grid_record(prism_triangle_filling());
    bad_grid.replace(bad_grid.find("Grid prisms"), 11, "Grid hexagons");
    std::string cubes_named = grid_record(prism_triangle_filling());
    cubes_named.replace(cubes_named.find("Grid prisms"), 11, "Grid cubes");
    std::string odd_piece = grid_record(ball_pyramid_filling());
    odd_piece.replace(odd_piece.find("cells 0,2,0"), 11, "cells 1,2,0");
    const std::vector<refusal> cases = {
        {bad_grid, "F:2: malformed grid line"},
        {cubes_named, "F:2: malformed grid line"},
        {odd_piece, "F:4: piece A: 1,2,0 is no cell of the spheres grid"},
        {grid_record(padding), "F:8: column 8: 3,0,0 is no cell of the spheres grid"},
        {grid_record({"Helices", grid_kind::spheres, {{'H', helix}, {'H', mirrored}}}),
         "a copy of piece H at cell"},
    };
    for (const refusal& c : cases) {
        solutions_file_view view;
        read_error error;
        EXPECT_FALSE(parse_solutions_text(c.text, view, error)) << c.message;
        const std::string said = format_read_error("F", error);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
}

TEST(GridPage, DrawsEveryCellAsItsSolidLayerByLayerAndEveryCopyInAStep) {
    for (const grid_case& c : grid_cases()) {
        const grid_filling& f = c.filling;
        solutions_file_view view;
        read_error error;
        ASSERT_TRUE(parse_solutions_text(grid_record(f), view, error)) << f.name;
        page_source source{"F", 1, true, 1};
        const std::string page =
            render_puzzle_page(view.puzzle_solutions[0], view.runs[0].puzzle, source, "");
        // No number printed from a division by nothing.
        const std::string drawings = page.substr(page.find("</style>"));
        EXPECT_EQ(drawings.find("nan"), std::string::npos) << f.name;
        EXPECT_EQ(drawings.find("inf\""), std::string::npos) << f.name;
        // The box, each copy's piece named on the faces it shows.
        const size_t box = page.find("<svg id=\"box\"");
        const std::string drawing = page.substr(box, page.find("</svg>", box) - box);
        for (const auto& [name, cells] : f.copies) {
            EXPECT_NE(drawing.find(std::string("data-piece=\"") + name + "\""), std::string::npos) << f.name;
        }
        EXPECT_GT(count_of(drawing, f.grid == grid_kind::spheres ? "<circle" : "<polygon"), 0u) << f.name;
        EXPECT_NE(page.find(c.top_caption), std::string::npos) << f.name;
        EXPECT_EQ(count_of(page, "<svg id=\"layer-"), static_cast<size_t>(c.layers)) << f.name;
        EXPECT_EQ(count_of(page, "<li class=\"step\""), f.copies.size()) << f.name;
    }
}

// The prisms' moves go along the triangles' edges: x two stored positions a
// step, u and v one along x and one along y; y is no direction of theirs,
// nor u of the cube grid's.
TEST(GridRecord, ReadsThePrismsMovesAndPlaysThemAlongTheGrid) {
    const auto with_moves = [](std::string record, const std::string& moves) {
        record.replace(record.find("\n\nAll branches"), 2, "\nComes apart, level 1\nMoves " + moves + "\n\n");
        return record;
    };
    const std::string record = with_moves(grid_record(prism_hexagon_filling()), "3+u* 2+x*");
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(record, view, error)) << format_read_error("F", error);
    const puzzle_header& h = view.runs[0].puzzle;
    const puzzle_solution& s = view.puzzle_solutions[0];
    ASSERT_EQ(s.moves.size(), 2u);
    EXPECT_EQ(s.moves[0].axis, 3);
    EXPECT_EQ(s.moves[0].step, (cube_pos{1, 1, 0}));
    EXPECT_EQ(s.moves[1].step, (cube_pos{2, 0, 0}));
    std::vector<apart_step> steps;
    std::string why;
    ASSERT_TRUE(plan_apart_steps(h, s, steps, why)) << why;
    for (const apart_step& step : steps) {
        // Every copy stands where the grid's translations take it: up triangles stay up.
        for (const cube_pos& o : step.offset) EXPECT_EQ((o.x + o.y) % 2, 0);
    }
    page_source source{"F", 1, true, 1};
    const std::string page = render_puzzle_page(s, h, source, "");
    EXPECT_NE(page.find("taken out along +u"), std::string::npos);
    EXPECT_NE(page.find("a sixth and a third of a turn counter-clockwise from x"), std::string::npos);
    EXPECT_EQ(page.find("cannot be played"), std::string::npos);
    EXPECT_NE(page.find("class=\"move-arrow\""), std::string::npos);

    std::string cubes = with_moves(grid_record(prism_hexagon_filling()), "3+u* 2+x*");
    cubes.replace(cubes.find("Grid prisms\n"), 12, "");
    cubes.replace(cubes.find("cells 1,0,0 1,1,0"), 17, "cells 0,0,0 0,1,0");
    for (const std::string& bad : {with_moves(grid_record(prism_hexagon_filling()), "3+y* 2+x*"), cubes}) {
        solutions_file_view refused;
        EXPECT_FALSE(parse_solutions_text(bad, refused, error));
        EXPECT_NE(format_read_error("F", error).find("malformed move"), std::string::npos)
            << format_read_error("F", error);
    }
}

// Built from the bottom up in space: a copy comes after every copy under it.
TEST(GridPage, BuildsEachGridsFillingFromTheBottomUp) {
    struct order_case {
        grid_filling filling;
        std::vector<std::string> order;  // each copy's first cell, "x,y,z", in the order placed
    };
    const std::vector<order_case> cases = {
        // The tetrahedron of edge two: the two tetrahedra of the floor, the
        // octahedron on them, the two on top of it, the farther first.
        {tetra_octa_filling(), {"1,1,1", "4,4,1", "2,2,2", "1,4,4", "4,1,4"}},
        // The pyramid of balls: its base rows, then the pair of the middle
        // layer, on which the piece with the top ball rests.
        {ball_pyramid_filling(), {"3,1,0", "4,2,0", "5,3,0", "4,3,1", "3,2,1"}},
    };
    for (const order_case& c : cases) {
        solutions_file_view view;
        read_error error;
        ASSERT_TRUE(parse_solutions_text(grid_record(c.filling), view, error)) << c.filling.name;
        const puzzle_header& h = view.runs[0].puzzle;
        const puzzle_solution& s = view.puzzle_solutions[0];
        const std::vector<assembly_step> steps = plan_puzzle_assembly(h, s);
        std::vector<std::string> order;
        for (const assembly_step& step : steps) {
            EXPECT_EQ(step.move, step_move::lower) << c.filling.name;
            const int32_t i = s.copies[static_cast<size_t>(step.copy)].cells[0];
            order.push_back(std::to_string(i % h.size.x) + "," + std::to_string((i / h.size.x) % h.size.y) +
                            "," + std::to_string(i / (h.size.x * h.size.y)));
        }
        EXPECT_EQ(order, c.order) << c.filling.name;
    }
}
