// The pages of a record whose pieces have many copies, and of one with many
// solutions: twelve L-trominoes in a 3x4x3 box (59,336 solutions). The copies
// are numbered L1 to L12 on the drawings, in the captions and in the legend;
// the list of all solutions reaches every one, its codes tell them apart, and
// a page written later is linked from the index and the list that were there.
// And with counts that are ranges, a page says what its solution uses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

const std::string VIEW = VIEW_EXECUTABLE;
const std::string PELLATRO = PELLATRO_EXECUTABLE;
const std::string TROMINOES = std::string(VIEW_TEST_DATA) + "/twelve-l-trominoes.toml";
constexpr int32_t TROMINO_SOLUTIONS = 59336;

class ManySolutions : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_temp_dir("pellatro-view-many");
        const program_result run =
            run_program(PELLATRO, {"--puzzle", TROMINOES, "-q", "--solutions", path("r.txt")}, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_NE(run.out.find(std::to_string(TROMINO_SOLUTIONS) + " solutions"), std::string::npos)
            << run.out;
    }
    void TearDown() override { remove_tree(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST_F(ManySolutions, TwelveCopiesAreNumberedOnTheDrawingsCaptionsAndLegend) {
    ASSERT_EQ(run_program(VIEW, {"--solution", "1", "r.txt"}, dir).status, 0);
    const std::string page = read_text_file(path("pellatro-solution-1.html"));
    EXPECT_NE(page.find("<b>L</b>: 3 cells, 12 copies, L1 to L12</figcaption>"), std::string::npos);
    for (int32_t k = 1; k <= 12; ++k) {
        std::string label = "L";
        label += std::to_string(k);
        const auto around = [&](const char* before, const char* after) {
            std::string text = before;
            text.append(label).append(after);
            return text;
        };
        // One step names each copy, and its drawing carries the name.
        EXPECT_EQ(count_of(page, around(": piece ", "</b>")), 1U) << label;
        EXPECT_NE(page.find(around(">", "</text>")), std::string::npos) << label;
        // The 3-D view's box for it.
        EXPECT_NE(page.find(around("</span>", "</label>")), std::string::npos) << label;
    }
    EXPECT_EQ(page.find(": piece L</b>"), std::string::npos);
    EXPECT_EQ(page.find(": piece L13"), std::string::npos);
}

TEST_F(ManySolutions, TheListReachesEverySolutionAndItsCodesDiffer) {
    const program_result view = run_program(VIEW, {"r.txt"}, dir);
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.out.find("pellatro-solutions.html\n"), std::string::npos);
    const std::string list = read_text_file(path("pellatro-solutions.html"));
    // Each line: <li id="nN">, the number (a link to the page where it is
    // written), then <code>XXXX-XXXX</code> and the short text. Read by
    // hand: std::regex draws a false uninitialised warning from g++ 12.
    std::set<std::string> codes;
    int32_t lines = 0;
    int32_t linked = 0;
    const std::string item = "<li id=\"n";
    const std::string link = "<a class=\"n\" href=\"";
    const std::string code = "</a> <code>";
    const std::string plain_code = "</span> <code>";
    for (size_t at = list.find(item); at != std::string::npos; at = list.find(item, at + 1)) {
        ++lines;
        const size_t number_end = list.find('"', at + item.size());
        ASSERT_NE(number_end, std::string::npos);
        EXPECT_EQ(list.substr(at + item.size(), number_end - at - item.size()), std::to_string(lines));
        const size_t body = number_end + 2;  // past the quote and '>'
        size_t code_at = std::string::npos;
        if (list.compare(body, link.size(), link) == 0) {
            ++linked;
            const size_t href_end = list.find('"', body + link.size());
            EXPECT_EQ(list.substr(body + link.size(), href_end - body - link.size()),
                      "pellatro-solution-" + std::to_string(lines) + ".html");
            code_at = list.find(code, href_end);
            if (code_at != std::string::npos) code_at += code.size();
        } else {
            const std::string plain = "<span class=\"n\">";
            EXPECT_EQ(list.compare(body, plain.size(), plain), 0) << lines;
            code_at = list.find(plain_code, body);
            if (code_at != std::string::npos) code_at += plain_code.size();
        }
        ASSERT_NE(code_at, std::string::npos) << lines;
        const std::string found = list.substr(code_at, 9);
        EXPECT_EQ(found[4], '-') << found;
        const std::string after = "</code> <span class=\"about\">";
        EXPECT_EQ(list.compare(code_at + 9, after.size(), after), 0) << lines;
        codes.insert(found);
    }
    EXPECT_EQ(lines, TROMINO_SOLUTIONS);
    EXPECT_EQ(linked, 100);  // the pages written with it
    // Every code its own: no two of the 59,336 fillings share one.
    EXPECT_GE(codes.size() * 10, static_cast<size_t>(lines) * 9) << codes.size() << " codes";
    EXPECT_EQ(codes.size(), static_cast<size_t>(lines));
    // The index pages name the list, and their entries carry the codes.
    const std::string index = read_text_file(path("pellatro-index.html"));
    EXPECT_NE(
        index.find("<a href=\"pellatro-solutions.html\">all 59336 solutions in one list, with a search</a>"),
        std::string::npos);
    EXPECT_EQ(count_of(index, "<span class=\"code\">"), 200U);
    EXPECT_NE(index.find(".solutions li{break-inside:avoid}"), std::string::npos);
}

TEST_F(ManySolutions, APageWrittenLaterIsLinkedFromTheIndexAndTheList) {
    ASSERT_EQ(run_program(VIEW, {"r.txt"}, dir).status, 0);
    const program_result later =
        run_program(VIEW, {"--solution", "150", "--solution", "20000", "r.txt"}, dir);
    ASSERT_EQ(later.status, 0) << later.err;
    // The pages, the index page that lists 150 (20,000 is past the drawn
    // index), the list of all and the script; no other index page.
    EXPECT_EQ(later.out,
              "pellatro-solution-150.html\npellatro-index.html\npellatro-solution-20000.html\n"
              "pellatro-solutions.html\npellatro-view3d.js\n");
    const std::string index = read_text_file(path("pellatro-index.html"));
    EXPECT_NE(index.find("<li id=\"n150\"><a href=\"pellatro-solution-150.html\">"), std::string::npos);
    EXPECT_NE(index.find("<li id=\"n151\"><svg"), std::string::npos);  // still not written
    const std::string list = read_text_file(path("pellatro-solutions.html"));
    EXPECT_NE(list.find("<li id=\"n20000\"><a class=\"n\" href=\"pellatro-solution-20000.html\">20000</a>"),
              std::string::npos);
    EXPECT_NE(list.find("<li id=\"n19999\"><span class=\"n\">19999</span>"), std::string::npos);
    // The far page leads to its line of the list; its neighbours are not written.
    const std::string far_page = read_text_file(path("pellatro-solution-20000.html"));
    EXPECT_NE(far_page.find(
                  "<nav class=\"pages\"><a href=\"pellatro-solutions.html#n20000\">All solutions</a></nav>"),
              std::string::npos);
    // Neither neighbour of solution 150 is written, so its page links to none;
    // solution 100 links to 99.
    const std::string page = read_text_file(path("pellatro-solution-150.html"));
    EXPECT_EQ(page.find("pellatro-solution-149.html"), std::string::npos);
    EXPECT_EQ(page.find("pellatro-solution-151.html"), std::string::npos);
    const std::string hundred = read_text_file(path("pellatro-solution-100.html"));
    EXPECT_NE(hundred.find("<a href=\"pellatro-solution-99.html\" rel=\"prev\">"), std::string::npos);
}

// A page written later is linked from the pages beside it that an earlier
// run left: they are written again with their links, while a page of the
// same name that shows another filling (of another record) is left alone.
TEST_F(ManySolutions, PagesBesideAPageWrittenLaterLinkToIt) {
    ASSERT_EQ(run_program(VIEW, {"r.txt"}, dir).status, 0);
    const std::string other_record = "<p>another record's page</p>\n";
    write_text_file(path("pellatro-solution-102.html"), other_record);
    const program_result later = run_program(VIEW, {"--solution", "101", "r.txt"}, dir);
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(later.out.find("pellatro-solution-100.html\npellatro-solution-101.html\n"), 0u) << later.out;
    EXPECT_EQ(later.out.find("pellatro-solution-102.html"), std::string::npos) << later.out;
    const std::string before = read_text_file(path("pellatro-solution-100.html"));
    EXPECT_NE(before.find("<a href=\"pellatro-solution-99.html\" rel=\"prev\">"), std::string::npos);
    EXPECT_NE(before.find("<a href=\"pellatro-solution-101.html\" rel=\"next\">"), std::string::npos);
    EXPECT_EQ(read_text_file(path("pellatro-solution-102.html")), other_record);
    // Drawn again as it stands, the page is the same byte for byte.
    ASSERT_EQ(run_program(VIEW, {"--solution", "100", "r.txt"}, dir).status, 0);
    EXPECT_EQ(read_text_file(path("pellatro-solution-100.html")), before);
}

// With counts that are ranges, a page says what its solution uses of each
// piece, at its top and in the legend, and numbers those copies alone.
TEST(RangedCounts, APageSaysWhatItsSolutionUses) {
    const std::string dir = make_temp_dir("pellatro-view-ranges");
    const std::string puzzle = std::string(VIEW_TEST_DATA) + "/sticks-in-a-tray.toml";
    ASSERT_EQ(run_program(PELLATRO, {"--puzzle", puzzle, "-q", "--solutions", "r.txt"}, dir).status, 0);
    ASSERT_EQ(run_program(VIEW, {"--solution", "1", "--solution", "3", "r.txt"}, dir).status, 0);
    const std::string first = read_text_file(dir + "/pellatro-solution-1.html");
    EXPECT_NE(first.find("<p class=\"uses\">This solution uses 4 of <b>I</b> (I1 to I4) <span "
                         "class=\"allowed\">[0 to 4 copies]</span> and 3 of <b>u</b> (u1 to u3) <span "
                         "class=\"allowed\">[0 to 9 copies]</span>.</p>"),
              std::string::npos);
    EXPECT_NE(first.find("<b>u</b>: 1 cell, 0 to 9 copies, here 3: u1 to u3</figcaption>"),
              std::string::npos);
    const std::string third = read_text_file(dir + "/pellatro-solution-3.html");
    EXPECT_NE(third.find("<b>I</b>: 3 cells, 0 to 4 copies, here 3: I1 to I3</figcaption>"),
              std::string::npos);
    EXPECT_NE(third.find("<b>u</b>: 1 cell, 0 to 9 copies, here 6: u1 to u6</figcaption>"),
              std::string::npos);
    EXPECT_EQ(third.find("I4"), std::string::npos);
    remove_tree(dir);
}

// A limit on the cells left empty is said at the page's top, beside how many
// may stay empty.
TEST(RangedCounts, APageSaysTheLimitOnTheCellsLeftEmpty) {
    const std::string dir = make_temp_dir("pellatro-view-holes");
    write_text_file(
        dir + "/row.toml",
        "box = \"#++\"\nmax_holes = 1\n[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [1, 3]\n");
    ASSERT_EQ(run_program(PELLATRO, {"--puzzle", "row.toml", "-q", "--solutions", "r.txt"}, dir).status, 0);
    ASSERT_EQ(run_program(VIEW, {"--solution", "1", "r.txt"}, dir).status, 0);
    const std::string page = read_text_file(dir + "/pellatro-solution-1.html");
    EXPECT_NE(page.find("box (3 cells, 2 of them may stay empty, at most 1 of them empty)."),
              std::string::npos)
        << page.substr(0, 2000);
    remove_tree(dir);
}

// A piece lowered over a cell of the floor left empty says so: on every
// page whose filling leaves the gap open, and on no other.
TEST(RangedCounts, APieceOverACellLeftEmptySaysSo) {
    const std::string dir = make_temp_dir("pellatro-view-gap");
    const std::string puzzle = std::string(VIEW_TEST_DATA) + "/bridge-over-a-gap.toml";
    ASSERT_EQ(run_program(PELLATRO, {"--puzzle", puzzle, "-q", "--solutions", "r.txt"}, dir).status, 0);
    ASSERT_EQ(run_program(VIEW, {"--no-index", "r.txt"}, dir).status, 0);
    int32_t open = 0;
    for (int32_t n = 1; n <= 13; ++n) {
        const std::string page = read_text_file(dir + "/pellatro-solution-" + std::to_string(n) + ".html");
        const size_t pre = page.find("<pre>");
        ASSERT_NE(pre, std::string::npos);
        const bool gap = page.substr(pre, page.find("</pre>") - pre).find('+') != std::string::npos;
        open += gap ? 1 : 0;
        EXPECT_EQ(count_of(page, ", over a cell that stays empty;"), gap ? 1U : 0U) << n;
    }
    EXPECT_GT(open, 0);
    EXPECT_LT(open, 13);
    remove_tree(dir);
}

}  // namespace
