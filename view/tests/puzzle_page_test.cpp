// What a puzzle page shows to tell pieces apart and follow the steps: how
// each copy is turned, colours that stay apart, a map for a flat box, the
// piece's name and the box's outline on every step, the legend from two
// corners.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <functional>
#include <set>

#include "view/drawing/piece_colours.h"
#include "view/drawing/puzzle_drawing.h"
#include "view/output/puzzle_page.h"
#include "view/record/solutions_reader.h"
#include "view/steps/piece_turn.h"
#include "view/tests/puzzle_fixtures.h"

namespace {

// One copy of an entry in a box of its own, its cells as `turn` moves them.
struct single_copy {
    puzzle_header header;
    puzzle_solution solution;
};

single_copy placed_alone(const std::vector<cube_pos>& legend,
                         const std::function<cube_pos(const cube_pos&)>& turn) {
    single_copy s;
    s.header.size = {4, 4, 4};
    s.header.entries.push_back(puzzle_entry{'A', 1, 1, legend, {}});
    std::vector<cube_pos> cells;
    cube_pos low = {99, 99, 99};
    for (const cube_pos& c : legend) {
        const cube_pos t = turn(c);
        cells.push_back(t);
        low = {std::min(low.x, t.x), std::min(low.y, t.y), std::min(low.z, t.z)};
    }
    s.solution.copy_at.assign(64, -1);
    placed_copy copy{0, {}};
    for (const cube_pos& c : cells) {
        const int32_t index = (c.x - low.x) + 4 * ((c.y - low.y) + 4 * (c.z - low.z));
        copy.cells.push_back(index);
        s.solution.copy_at.at(static_cast<size_t>(index)) = 0;
    }
    std::sort(copy.cells.begin(), copy.cells.end());
    s.solution.copies.push_back(copy);
    return s;
}

// Five cubes that no turn leaves as they are.
const std::vector<cube_pos> TWISTED = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}};

TEST(PuzzlePage, NamesHowEachCopyIsTurned) {
    struct turn_case {
        const char* name;
        cube_pos (*turn)(const cube_pos&);
        const char* words;
    };
    const turn_case cases[] = {
        {"unturned", [](const cube_pos& c) { return c; }, "as the legend shows it"},
        {"a quarter counter-clockwise",
         [](const cube_pos& c) {
             return cube_pos{-c.y, c.x, c.z};
         },
         "turned a quarter to the left (counter-clockwise seen from above)"},
        {"a half turn about z",
         [](const cube_pos& c) {
             return cube_pos{-c.x, -c.y, c.z};
         },
         "turned a half turn"},
        {"over about x",
         [](const cube_pos& c) {
             return cube_pos{c.x, -c.y, -c.z};
         },
         "upside down (turned over from front to back)"},
        {"its front up",
         [](const cube_pos& c) {
             return cube_pos{c.x, c.z, -c.y};
         },
         "tipped away from you, its front side up"},
    };
    for (const turn_case& c : cases) {
        const single_copy s = placed_alone(TWISTED, c.turn);
        EXPECT_EQ(turn_words(s.header, s.solution, 0), c.words) << c.name;
    }
    // Every product of quarter turns about y, x and z: the 24 turns of the
    // piece, each named apart, none a guess.
    std::set<std::string> seen;
    for (int32_t about_y = 0; about_y < 4; ++about_y) {
        for (int32_t about_x = 0; about_x < 4; ++about_x) {
            for (int32_t about_z = 0; about_z < 4; ++about_z) {
                const auto turn = [&](const cube_pos& c) {
                    cube_pos t = c;
                    for (int32_t k = 0; k < about_y; ++k) t = {t.z, t.y, -t.x};
                    for (int32_t k = 0; k < about_x; ++k) t = {t.x, -t.z, t.y};
                    for (int32_t k = 0; k < about_z; ++k) t = {-t.y, t.x, t.z};
                    return t;
                };
                const single_copy s = placed_alone(TWISTED, turn);
                const std::string words = turn_words(s.header, s.solution, 0);
                EXPECT_NE(words, "turned");
                seen.insert(words);
            }
        }
    }
    EXPECT_EQ(seen.size(), 24u);
}

double distance(rgb_colour a, rgb_colour b) {
    return std::sqrt(std::pow(a.r - b.r, 2.0) + std::pow(a.g - b.g, 2.0) + std::pow(a.b - b.b, 2.0));
}

// CIE76: the distance of two colours in CIE L*a*b* (D65), as the eye tells
// them apart.
std::array<double, 3> cie_lab(rgb_colour c) {
    const auto linear = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double cie76(rgb_colour a, rgb_colour b) {
    const std::array<double, 3> p = cie_lab(a), q = cie_lab(b);
    return std::sqrt(std::pow(p[0] - q[0], 2.0) + std::pow(p[1] - q[1], 2.0) + std::pow(p[2] - q[2], 2.0));
}

// More than 20 kinds, up to the 61 a puzzle may have: no two colours nearer
// than 25 in CIE76 (the colours spread round the wheel were 6 to 10 apart),
// none near the page's background.
TEST(PuzzlePage, UpToSixtyOneKindsStayApartToTheEye) {
    for (const int32_t kinds : {21, 25, 40, 61}) {
        double nearest = 1e9;
        for (int32_t a = 0; a < kinds; ++a) {
            EXPECT_GE(cie76(entry_colour(a, kinds), PAGE_BACKGROUND), 25.0) << kinds << " kinds, " << a;
            for (int32_t b = a + 1; b < kinds; ++b)
                nearest = std::min(nearest, cie76(entry_colour(a, kinds), entry_colour(b, kinds)));
        }
        EXPECT_GE(nearest, 25.0) << kinds << " kinds";
    }
}

// The Soma cube's 7 kinds and the pentominoes' 12 each in colours well apart,
// and none near the page's background; copies of one piece that touch, in
// different shades.
TEST(PuzzlePage, ColoursStayApart) {
    for (const int32_t kinds : {2, 7, 10, 12, 20}) {
        double nearest = 1e9;
        for (int32_t a = 0; a < kinds; ++a) {
            EXPECT_GT(distance(entry_colour(a, kinds), PAGE_BACKGROUND), 60.0) << kinds << " kinds, " << a;
            for (int32_t b = a + 1; b < kinds; ++b) {
                nearest = std::min(nearest, distance(entry_colour(a, kinds), entry_colour(b, kinds)));
            }
        }
        if (kinds <= 12) {
            EXPECT_GT(nearest, 35.0) << kinds << " kinds";
        }
        EXPECT_GT(nearest, 25.0) << kinds << " kinds";
    }
    solutions_file_view file;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(puzzle_record({cube_filling()}), file, error)) << error.what;
    const puzzle_header& h = file.runs.at(0).puzzle;
    const puzzle_solution& s = file.puzzle_solutions.at(0);
    const std::vector<rgb_colour> colours = copy_colours(h, s);
    int32_t pairs = 0;
    for (size_t cell = 0; cell < s.copy_at.size(); ++cell) {
        const auto x = static_cast<int32_t>(cell % 4);
        if (x == 3) continue;
        const int32_t a = s.copy_at[cell];
        const int32_t b = s.copy_at[cell + 1];
        if (a == b || s.copies.at(static_cast<size_t>(a)).entry != s.copies.at(static_cast<size_t>(b)).entry)
            continue;
        ++pairs;
        EXPECT_NE(colours.at(static_cast<size_t>(a)), colours.at(static_cast<size_t>(b)))
            << "copies " << a << ", " << b;
    }
    EXPECT_GT(pairs, 0);  // the rods of the upper layers lie side by side along x
}

std::string page_of(const fixture_filling& f) {
    solutions_file_view file;
    read_error error;
    EXPECT_TRUE(parse_solutions_text(puzzle_record({f}), file, error)) << error.what;
    if (file.puzzle_solutions.empty()) return "";
    return render_puzzle_page(file.puzzle_solutions.at(0), file.runs.at(0).puzzle, {"in.txt", 1},
                              "pellatro-index.html");
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The text of every step's drawing, one per step.
std::vector<std::string> step_drawings(const std::string& page) {
    std::vector<std::string> drawings;
    for (size_t at = page.find("<svg id=\"step-"); at != std::string::npos;
         at = page.find("<svg id=\"step-", at + 1)) {
        drawings.push_back(page.substr(at, page.find("</svg>", at) - at));
    }
    return drawings;
}

TEST(PuzzlePage, AFlatBoxIsAMapAndEveryStepShowsItsPieceInTheBox) {
    struct page_case {
        const char* name;
        fixture_filling filling;
        bool flat;
    };
    const page_case cases[] = {
        {"flat box", flat_filling(), true},
        {"cube of rods", cube_filling(), false},
        {"shaped box", shaped_filling(), false},
    };
    for (const page_case& c : cases) {
        const std::string page = page_of(c.filling);
        EXPECT_EQ(page.find("<h2>The layers, lifted apart</h2>") == std::string::npos, c.flat) << c.name;
        EXPECT_EQ(page.find("<h2>Every side</h2>") == std::string::npos, c.flat) << c.name;
        EXPECT_EQ(page.find("The filled box seen from straight above") != std::string::npos, c.flat)
            << c.name;
        const std::vector<std::string> steps = step_drawings(page);
        ASSERT_EQ(steps.size(), c.filling.copies.size()) << c.name;
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(count_of(steps[k], "class=\"box-frame\""), 1u) << c.name << ", step " << k + 1;
            // The number of the step, then the new piece's name on its cells.
            EXPECT_GT(count_of(steps[k], "<text"), 1u) << c.name << ", step " << k + 1;
        }
        EXPECT_EQ(count_of(page, "; as the legend shows it, it takes") + count_of(page, "; turned ") +
                      count_of(page, "; upside down") + count_of(page, "; tipped "),
                  c.filling.copies.size())
            << c.name;
        // Each piece of the legend twice: the second seen from the opposite corner.
        const size_t legend = page.find("<div class=\"legend\"");
        const std::string pieces = page.substr(legend, page.find("</div>", legend) - legend);
        EXPECT_EQ(count_of(pieces, "<figure class=\"legend-piece\""),
                  count_of(pieces, "<g transform=\"translate("))
            << c.name;
    }
}

}  // namespace
