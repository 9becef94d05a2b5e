// The page drawn for the example filling: its faces, colours, legend and
// that it stands alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "geometry/index.h"
#include "view/drawing/page_layout.h"
#include "view/drawing/piece_colours.h"
#include "view/drawing/svg_text.h"
#include "view/output/builtin/page_render.h"
#include "view/record/builtin/piece_shapes.h"
#include "view/record/solutions_reader.h"
#include "view/steps/builtin/assembly_plan.h"
#include "view/tests/test_fixtures.h"

namespace {

// Parses a run text holding just the example picture and hands back its one solution. A failed
// parse or any count other than one is reported with ADD_FAILURE, because the ASSERT macros return
// void and cannot be used in a function with a result. Callers then go on with a default picture.
solution_picture example_solution() {
    solutions_file_view view;
    read_error error;
    if (parse_solutions_text(run_text({example_picture()}), view, error) == 0 || view.solutions.size() != 1) {
        ADD_FAILURE() << format_read_error("example", error);
        return {};
    }
    return view.solutions[0];
}

// The second member is the total shown in the page's run line: the file name test passes 3 and
// looks for "Run 1 of 3".
std::string example_page() { return render_solution_page(example_solution(), {"PellatroSolutions.txt", 1}); }

// One face read back from the markup, so the tests compare what was really written to the page and
// not the renderer's own data. Its strings are empty when the attribute or the text is missing.
struct face_group {
    std::string view;
    cube_pos cell;
    std::string side;
    char piece;
    std::string fill;
    std::vector<screen_point> points;
    std::string label;
};

// Every piece of `text` that starts with `open` and runs to the next `close`, inclusive.
std::vector<std::string> elements(const std::string& text, const std::string& open,
                                  const std::string& close) {
    std::vector<std::string> out;
    // The search goes on from the next character after a start, not from the end of the match, so
    // a nested start with the same `open` is returned as a piece of its own.
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t end = text.find(close, at);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end + close.size() - at));
    }
    return out;
}

// The value of the first attribute `name` in `element`, or "" when it has none.
std::string attribute(const std::string& element, const std::string& name) {
    // The leading space keeps a short name from matching the tail of a longer one: "width" does
    // not match inside stroke-width="2". The element may include its children, so the first match
    // can belong to a child tag.
    const std::string key = " " + name + "=\"";
    const size_t at = element.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}

// The text inside the first <text> element of `element`.
std::string text_content(const std::string& element) {
    // Skips to the end of the opening tag, so the attributes of <text> do not get into the result.
    // A group without a <text> gives "", which the step test relies on to show that there are no
    // labels.
    const size_t open = element.find("<text");
    if (open == std::string::npos) return "";
    const size_t from = element.find('>', open) + 1;
    return element.substr(from, element.find("</text>", from) - from);
}

// Turns each face group of the page, or of any part of it, into a face_group. Each group is cut at
// its first "</g>", so a group nested inside a face would hide whatever follows it.
std::vector<face_group> face_groups(const std::string& page) {
    std::vector<face_group> out;
    for (const std::string& e : elements(page, "<g class=\"face\"", "</g>")) {
        face_group g;
        g.view = attribute(e, "data-view");
        const std::string cell = attribute(e, "data-cell");
        if (std::sscanf(cell.c_str(), "%d,%d,%d", &g.cell.x, &g.cell.y, &g.cell.z) != 3) {
            ADD_FAILURE() << "bad data-cell in " << e;
            // A group with an unreadable cell is dropped after the failure is recorded, so its
            // zero or half-read position does not reach cell_index in the tests.
            continue;
        }
        g.side = attribute(e, "data-side");
        const std::string piece = attribute(e, "data-piece");
        // '?' stands for a data-piece that is missing or not exactly one character long.
        g.piece = piece.size() == 1 ? piece[0] : '?';
        const std::string points = attribute(e, "points");
        const char* p = points.c_str();
        double x = 0;
        double y = 0;
        int used = 0;
        // %n stores how many characters were read and does not count towards the result, so a full
        // pair gives 2. For "10,20 30,40" the first call uses 5 characters and the second uses 6,
        // as %lf skips the space. At the end of the string the result is no longer 2 and the loop
        // stops.
        while (std::sscanf(p, "%lf,%lf%n", &x, &y, &used) == 2) {
            g.points.push_back({x, y});
            p += used;
        }
        g.fill = attribute(e, "fill");
        g.label = text_content(e);
        out.push_back(g);
    }
    return out;
}

// Counts overlapping matches too, since each search starts one character after the last hit.
size_t count_of(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Hue in degrees, 0 to below 360.
double hue_of(rgb_colour c) {
    const double r = c.r / 255.0;
    const double g = c.g / 255.0;
    const double b = c.b / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double d = hi - lo;
    // Greys have no hue. Returning here also keeps the divisions by d below away from zero.
    if (d <= 0.0) return 0.0;
    double h = 0.0;
    if (hi == r) {
        // When red is highest the quotient lies between -1 and 1, and is negative if blue exceeds
        // green. For (255, 0, 128) it is about -0.5, or -30 degrees, which the last line turns
        // into 330.
        h = std::fmod((g - b) / d, 6.0);
    } else if (hi == g) {
        h = (b - r) / d + 2.0;
    } else {
        h = (r - g) / d + 4.0;
    }
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

// The viewBox a face group of `view` must lie in.
view_box box_of_view(const std::string& view) {
    // The names must match the data-view values of the page. rfind with position 0 is a test for a
    // prefix, so all corner views share one box, and any other name is taken for a step.
    if (view == "cube") return CUBE_BOX;
    if (view == "layers") return LAYERS_BOX;
    if (view.rfind("corner-", 0) == 0) return CORNER_BOX;
    return STEP_BOX;
}

// Checks each face against the cells of the solution itself: its letter, colour, side, position
// and box. The totals per view and side then show that nothing is missing.
TEST(PageRender, DrawsOneLabelledGroupPerVisibleCellFace) {
    const solution_picture s = example_solution();
    const std::string page = render_solution_page(s, {"PellatroSolutions.txt", 1});
    std::vector<face_group> groups;
    for (const face_group& g : face_groups(page)) {
        // Step drawings show only part of the filling and have no labels, so they are left out
        // here and checked in their own test.
        if (g.view.rfind("step-", 0) != 0) groups.push_back(g);
    }
    // The assembled cube and each of the four corner views show three sides
    // of 5x5 cells; each of the five lifted layers shows its 25 tops and one
    // row of 5 cells on two sides.
    constexpr size_t cube_faces = 3 * 25;
    // 5 * 35 = 175 layer faces, together with 5 * 75 = 375 for the cube and the corner views, make
    // 550 groups.
    constexpr size_t layer_faces = 5 * (25 + 5 + 5);
    ASSERT_EQ(groups.size(), 5 * cube_faces + layer_faces) << "every face group has the expected form";

    // The shade each side is drawn in, per view: the lit top, then the two sides.
    const std::map<std::pair<std::string, std::string>, int32_t> shade = {
        {{"cube", "top"}, FACE_TOP},         {{"cube", "front"}, FACE_FRONT},
        {{"cube", "right"}, FACE_RIGHT},     {{"layers", "top"}, FACE_TOP},
        {{"layers", "front"}, FACE_FRONT},   {{"layers", "right"}, FACE_RIGHT},
        {{"corner-0", "top"}, FACE_TOP},     {{"corner-0", "front"}, FACE_FRONT},
        {{"corner-0", "right"}, FACE_RIGHT}, {{"corner-1", "top"}, FACE_TOP},
        {{"corner-1", "right"}, FACE_FRONT}, {{"corner-1", "back"}, FACE_RIGHT},
        {{"corner-2", "top"}, FACE_TOP},     {{"corner-2", "back"}, FACE_FRONT},
        {{"corner-2", "left"}, FACE_RIGHT},  {{"corner-3", "top"}, FACE_TOP},
        {{"corner-3", "left"}, FACE_FRONT},  {{"corner-3", "front"}, FACE_RIGHT},
    };
    // The key is view, cell and side: the same cell face may appear in several views, but only
    // once in each.
    std::set<std::tuple<std::string, int32_t, int32_t, int32_t, std::string>> seen;
    std::map<std::pair<std::string, std::string>, int32_t> per_side;
    for (const face_group& g : groups) {
        const int32_t piece = s.cells[static_cast<size_t>(cell_index(g.cell))];
        // Stops the test before a negative value, a cell without a piece, is used to look up a
        // letter or a colour.
        ASSERT_GE(piece, 0);
        EXPECT_EQ(g.piece, picture_char(piece)) << g.view << " " << g.cell.x << g.cell.y << g.cell.z;
        EXPECT_EQ(g.label, std::string(1, picture_char(piece)));
        // This has to be an ASSERT, because shade.at() below throws for a pair that is not in the
        // table. It also limits the sides to the five names handled further down.
        ASSERT_EQ(shade.count({g.view, g.side}), 1u) << g.view << " shows side " << g.side;
        EXPECT_EQ(g.fill, colour_hex(face_colour(piece, shade.at({g.view, g.side}))));
        EXPECT_EQ(g.points.size(), 4u);
        EXPECT_TRUE(seen.insert({g.view, g.cell.x, g.cell.y, g.cell.z, g.side}).second) << "face drawn twice";
        ++per_side[{g.view, g.side}];
        // Only faces on the outside of what is drawn, turned to the viewer.
        const bool layer = g.view == "layers";
        if (g.side == "top") {
            // The lifted layers show the top of every layer, the other views only that of the
            // highest one, z = 5.
            EXPECT_TRUE(layer || g.cell.z == 5);
        } else if (g.side == "front") {
            EXPECT_EQ(g.cell.y, 1);
        } else if (g.side == "right") {
            EXPECT_EQ(g.cell.x, 5);
        } else if (g.side == "back") {
            EXPECT_EQ(g.cell.y, 5);
        } else {
            // Only "left" can get here, since the table lookup above let no other name through.
            EXPECT_EQ(g.cell.x, 1);
        }
        const view_box box = box_of_view(g.view);
        for (const screen_point& p : g.points) {
            EXPECT_TRUE(p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height)
                << g.view << " " << p.x << "," << p.y;
        }
    }
    for (const auto& [key, kind] : shade) {
        (void)kind;
        // The layers view has 5 * 25 = 125 tops and 5 * 5 = 25 faces on each of its two sides.
        // Each side of the other views has 5 * 5 = 25.
        const int32_t expected = key.first == "layers" ? (key.second == "top" ? 125 : 25) : 25;
        // Indexing the map gives 0 for a side that was not drawn at all, so a missing view fails
        // here too.
        EXPECT_EQ(per_side[key], expected) << key.first << " " << key.second;
    }
}

// Finds the vertical extent of each layer on the screen and requires a gap between neighbours. In
// SVG y grows downwards, so the top of a layer is its smallest y.
TEST(PageRender, LiftsTheLayersApartSoNoneHidesAnother) {
    const std::vector<face_group> groups = face_groups(example_page());
    // Indexed by z directly, from 1 to 5; slot 0 is not used. The start values lie far outside the
    // drawing, so the first point of a layer replaces them.
    std::array<double, 6> top{};
    std::array<double, 6> bottom{};
    top.fill(1e9);
    bottom.fill(-1e9);
    for (const face_group& g : groups) {
        if (g.view != "layers") continue;
        for (const screen_point& p : g.points) {
            top[static_cast<size_t>(g.cell.z)] = std::min(top[static_cast<size_t>(g.cell.z)], p.y);
            bottom[static_cast<size_t>(g.cell.z)] = std::max(bottom[static_cast<size_t>(g.cell.z)], p.y);
        }
    }
    for (size_t z = 1; z < 5; ++z) {
        // The higher layer is drawn further up, so its lowest point must have a smaller y than the
        // highest point of the layer below. Touching counts as overlapping.
        EXPECT_LT(bottom[z + 1], top[z]) << "layer " << z + 1 << " overlaps layer " << z;
    }
}

TEST(PieceColours, AllSeventeenAreDistinctAndFallInTheirFamily) {
    // Hue ranges of the shapes: warm, blue to violet, green.
    struct family_hues {
        double from;
        double to;  // may wrap past 360
    };
    // The order follows the numbers shape_of returns. The first range, 330 to 420, passes through
    // red and ends at a hue of 60.
    const std::array<family_hues, SHAPE_COUNT> hues = {{{330.0, 420.0}, {185.0, 285.0}, {75.0, 170.0}}};
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        const rgb_colour a = piece_colour(p);
        const family_hues& range = at(hues, shape_of(p));
        double h = hue_of(a);
        // Moves a hue past the wrap so that it can be compared with a range beyond 360: 10 becomes
        // 370, which lies in 330 to 420. A hue that is simply too low ends up above its range and
        // still fails.
        if (h < range.from) h += 360.0;
        EXPECT_TRUE(h >= range.from && h <= range.to) << "piece " << p << " hue " << hue_of(a);
        // Starting after p compares each pair once.
        for (int32_t q = p + 1; q < PIECE_COUNT; ++q) {
            const rgb_colour b = piece_colour(q);
            // Straight-line distance between the two colours in RGB, with channels from 0 to 255.
            const double d = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
            EXPECT_GT(d, 45.0) << "pieces " << p << " and " << q << " look alike";
        }
    }
}

TEST(PieceColours, ShadesTheSidesDarkerThanTheTop) {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        const rgb_colour top = face_colour(p, FACE_TOP);
        const rgb_colour front = face_colour(p, FACE_FRONT);
        const rgb_colour right = face_colour(p, FACE_RIGHT);
        EXPECT_EQ(top, piece_colour(p));
        // No channel may get brighter, and at least one must get darker. Equality is allowed per
        // channel because one that is already 0 cannot go lower.
        EXPECT_TRUE(front.r <= top.r && front.g <= top.g && front.b <= top.b && !(front == top)) << p;
        EXPECT_TRUE(right.r <= front.r && right.g <= front.g && right.b <= front.b && !(right == front)) << p;
    }
}

// Light backgrounds must get the dark ink and dark ones white. White and black are the extremes,
// and the two colours between them lie on either side of the switch.
TEST(PieceColours, KeepsLabelsReadable) {
    const struct {
        rgb_colour background;
        rgb_colour label;
    } cases[] = {
        {{0xff, 0xff, 0xff}, {0x1a, 0x1d, 0x24}},
        {{0xf5, 0xe2, 0x7a}, {0x1a, 0x1d, 0x24}},
        {{0x00, 0x00, 0x00}, {0xff, 0xff, 0xff}},
        {{0x1f, 0x6f, 0xc0}, {0xff, 0xff, 0xff}},
    };
    for (const auto& c : cases) EXPECT_EQ(label_colour(c.background), c.label) << colour_hex(c.background);
}

TEST(PageRender, LegendListsEveryPieceOnceInItsFamily) {
    const std::string page = example_page();
    std::string seen;
    for (const std::string& body : elements(page, "<g class=\"legend-piece\"", "</g>")) {
        const std::string piece = attribute(body, "data-piece");
        ASSERT_EQ(piece.size(), 1u) << body;
        const char c = piece[0];
        const int32_t p = piece_from_char(c);
        // Must hold before p is used, as shape_of and face_colour need a real piece number.
        ASSERT_NE(p, NOT_A_PIECE) << c;
        EXPECT_EQ(attribute(body, "data-family"), std::to_string(shape_of(p)));
        // Pieces count from 0 in the code and from 1 on the page, so piece 0 is listed as "piece
        // 1".
        const std::string name = "piece " + std::to_string(p + 1) + ", " + at(shape_name, shape_of(p));
        EXPECT_NE(body.find(name), std::string::npos) << body;
        // Its swatch shows the three face colours of the piece.
        for (int32_t face = 0; face < FACE_KINDS; ++face) {
            EXPECT_NE(body.find(colour_hex(face_colour(p, face))), std::string::npos)
                << c << " face " << face;
        }
        seen += c;
    }
    // Counts the class by itself, so an entry that the loop above did not pick up, for instance on
    // another tag, still shows.
    EXPECT_EQ(count_of(page, "class=\"legend-piece\""), static_cast<size_t>(PIECE_COUNT));
    // Comparing the whole string checks the order as well as that each piece appears once.
    EXPECT_EQ(seen, "123456789ABCDEFGH");
}

// The page must work as a single file: no scripts, no frames and nothing to load.
TEST(PageRender, NeedsNothingFromOutside) {
    const std::string page = example_page();
    // "://" rules out any full web address, even an xmlns declaration on an <svg>, which SVG
    // inside an HTML page does not need.
    const char* forbidden[] = {"<script", "://", "src=", "href=", "@import", "<link", "<iframe", "<img"};
    for (const char* f : forbidden) EXPECT_EQ(page.find(f), std::string::npos) << f;
    // The only url() is the arrowhead marker defined in the page itself.
    for (size_t at = page.find("url("); at != std::string::npos; at = page.find("url(", at + 1)) {
        EXPECT_EQ(page.compare(at, 5, "url(#"), 0);
    }
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // The style sheet is closed before the drawings start, and the last one before the page ends.
    const size_t style_end = page.find("</style>\n</head>\n<body>\n");
    ASSERT_NE(style_end, std::string::npos);
    // Both searches find the same <svg only if there is none before the end of the head.
    EXPECT_EQ(page.find("<svg"), page.find("<svg", style_end));
    const std::string end = "</ol>\n</section>\n</body>\n</html>\n";
    EXPECT_EQ(page.substr(page.size() - end.size()), end);
    EXPECT_EQ(count_of(page, "<svg "), count_of(page, "</svg>"));
    // The same filling gives the same bytes.
    EXPECT_EQ(page, example_page());
}

// Every drawing scales to the width it is given: a viewBox and no size of its own.
TEST(PageRender, DrawingsHaveAViewBoxAndNoFixedSize) {
    const std::string page = example_page();
    // Ending at ">" gives the opening tag alone, so a width on a shape inside the drawing is not
    // mistaken for the drawing's own.
    const std::vector<std::string> tags = elements(page, "<svg ", ">");
    // 4 + 4 + 17 = 25 drawings, the last 17 being one step for each piece. A new drawing on the
    // page has to be added here.
    EXPECT_EQ(tags.size(), 1u + 1u + 1u + 1u + 4u + static_cast<size_t>(PIECE_COUNT));
    std::set<std::string> ids;
    for (const std::string& tag : tags) {
        EXPECT_NE(attribute(tag, "viewBox"), "") << tag;
        EXPECT_EQ(attribute(tag, "width"), "") << tag;
        EXPECT_EQ(attribute(tag, "height"), "") << tag;
        // Ids must be unique in the whole page. A missing id reads as "", so a second drawing
        // without one fails as well.
        EXPECT_TRUE(ids.insert(attribute(tag, "id")).second) << tag;
    }
    // Nor does the style sheet fix a width: a plain width is a share of the
    // space given, and only a maximum or a minimum of a phone's width or less
    // is in pixels.
    const std::string style = page.substr(0, page.find("</style>"));
    // Also stops at properties that merely end in "width", which is why the full name is worked
    // out next.
    for (size_t at = style.find("width:"); at != std::string::npos; at = style.find("width:", at + 1)) {
        // Goes back to the brace or semicolon before the property. In "{max-width:40em;" the hit
        // is the w of "width", and the name runs from the m up to the colon, 5 characters after
        // the hit. Spaces after the brace or semicolon stay in the name, and the exact comparisons
        // below would then not match.
        const size_t name = style.find_last_of("{;", at) + 1;
        const std::string property = style.substr(name, at + 5 - name);
        const std::string value = style.substr(at + 6, style.find_first_of(";}", at) - at - 6);
        if (property == "stroke-width" || property == "max-width") continue;
        const bool share = !value.empty() && value.back() == '%';
        // atoi stops at the unit, so "320px" is compared as 320.
        const bool small = property == "min-width" && std::atoi(value.c_str()) <= 320;
        EXPECT_TRUE(share || small) << property << ":" << value;
    }
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
}

// The steps in the order of the plan, each drawing only the pieces placed so
// far, the newest in its colours and the others dimmed.
TEST(PageRender, DrawsEveryStepOfThePlanWithItsCaption) {
    const solution_picture s = example_solution();
    const std::string page = render_solution_page(s, {"PellatroSolutions.txt", 1});
    // The plan is made again from the same cells, so the test relies on plan_assembly giving the
    // renderer and the test the same order.
    assembly_plan plan{};
    int32_t stuck = 0;
    ASSERT_TRUE(plan_assembly(s.cells, plan, stuck));
    const std::vector<std::string> steps = elements(page, "<li class=\"step\">", "</li>");
    ASSERT_EQ(steps.size(), static_cast<size_t>(PIECE_COUNT));
    std::array<int32_t, PIECE_COUNT> placed_at{};
    // Turns the plan around, from step to piece into piece to step, counting from 1. If the first
    // step places piece 6, placed_at[6] is 1.
    for (int32_t k = 0; k < PIECE_COUNT; ++k)
        placed_at[static_cast<size_t>(plan.steps[static_cast<size_t>(k)].piece)] = k + 1;
    for (int32_t k = 1; k <= PIECE_COUNT; ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k);
        const std::string& body = steps[static_cast<size_t>(k - 1)];
        const piece_place& place = plan.steps[static_cast<size_t>(k - 1)];
        const std::vector<std::string> captions = elements(body, "<figcaption>", "</figcaption>");
        ASSERT_EQ(captions.size(), 1u);
        // The caption, tags taken out, starts as the step says and goes on with the instructions.
        std::string caption;
        // The order of the three checks matters: the flag is set before the character is added and
        // cleared after it, so both brackets are left out. "<b>Step</b>" becomes "Step".
        bool in_tag = false;
        for (const char c : captions[0]) {
            if (c == '<') in_tag = true;
            if (!in_tag) caption += c;
            if (c == '>') in_tag = false;
        }
        const std::string start = "Step " + std::to_string(k) + " of 17: piece " + picture_char(place.piece);
        EXPECT_EQ(caption.rfind(start + ", ", 0), 0u) << caption;
        // The 2 skips the ", " after the start. Entities are still encoded in the caption, so the
        // expected text has to be escaped too.
        EXPECT_EQ(caption.substr(start.size() + 2), html_escape(step_instructions(place)));
        EXPECT_LT(body.find("</svg>"), body.find("<figcaption>")) << "the drawing comes first";
        EXPECT_NE(body.find("<svg id=\"step-" + std::to_string(k) + "\""), std::string::npos);

        int32_t new_tops = 0;
        for (const face_group& g : face_groups(body)) {
            const int32_t piece = s.cells[static_cast<size_t>(cell_index(g.cell))];
            ASSERT_GE(piece, 0);
            EXPECT_EQ(g.view, "step-" + std::to_string(k));
            EXPECT_LE(placed_at[static_cast<size_t>(piece)], k) << "a piece of a later step is drawn";
            EXPECT_EQ(g.label, "") << "step drawings carry no labels";
            // Any side other than top and front is taken as right here; the assertion on the next
            // line rejects wrong names before the value is used.
            const int32_t face = g.side == "top" ? FACE_TOP : g.side == "front" ? FACE_FRONT : FACE_RIGHT;
            ASSERT_TRUE(g.side == "top" || g.side == "front" || g.side == "right") << g.side;
            if (piece == place.piece) {
                EXPECT_EQ(g.fill, colour_hex(face_colour(piece, face)));
                if (face == FACE_TOP) ++new_tops;
            } else {
                EXPECT_EQ(g.fill, colour_hex(dimmed_face_colour(piece, face)));
            }
            const view_box box = STEP_BOX;
            for (const screen_point& p : g.points) {
                EXPECT_TRUE(p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y &&
                            p.y <= box.y + box.height);
            }
        }
        // Nothing lies on the newest piece yet, so all its top is drawn.
        EXPECT_EQ(new_tops, (place.high.x - place.low.x + 1) * (place.high.y - place.low.y + 1));
        EXPECT_EQ(count_of(body, "class=\"new-outline\""), 1u);
    }
}

TEST(PieceColours, DimsEarlierPiecesTowardsTheBackground) {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        for (int32_t face = 0; face < FACE_KINDS; ++face) {
            const rgb_colour full = face_colour(p, face);
            const rgb_colour dim = dimmed_face_colour(p, face);
            // Closer to the background than the full colour, and clearly apart from it.
            const auto distance = [](rgb_colour a, rgb_colour b) {
                return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
            };
            // Dimming must bring the colour more than halfway to the background.
            EXPECT_LT(distance(dim, PAGE_BACKGROUND), 0.5 * distance(full, PAGE_BACKGROUND))
                << p << " " << face;
            // This bound matters for colours near the background. At a distance of 100 the check
            // above already leaves more than 50 between the two, but at 60 it would allow little
            // more than 30.
            EXPECT_GT(distance(dim, full), 40.0) << p << " " << face;
        }
    }
}

// Uses the four characters that have a meaning in markup, and checks both that the escaped name is
// there and that the raw tag appears nowhere in the page.
TEST(PageRender, EscapesTheFileName) {
    const std::string page = render_solution_page(example_solution(), {"a<b>&\"c\".txt", 3});
    EXPECT_NE(page.find("a&lt;b&gt;&amp;&quot;c&quot;.txt"), std::string::npos);
    EXPECT_EQ(page.find("a<b>"), std::string::npos);
    EXPECT_NE(page.find("Run 1 of 3"), std::string::npos);
}

TEST(PageRender, ShowsThePictureAsTheFileHasIt) {
    const std::string page = example_page();
    std::string chars;
    // Joins the characters in the order they stand in the page, so a swapped row or column fails
    // as well as a wrong letter.
    for (const std::string& e : elements(page, "<text class=\"file-char\"", "</text>"))
        chars += text_content(e);
    std::string expected;
    for (const std::string& line : example_picture()) {
        for (const char c : line) {
            // Blanks in the picture are only spacing and have no counterpart among the drawn
            // characters.
            if (c != ' ') expected += c;
        }
    }
    EXPECT_EQ(chars, expected);
}

}  // namespace
