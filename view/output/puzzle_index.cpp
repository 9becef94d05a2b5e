/*
 * Builds the index of one run's solutions as HTML text in memory, one index page at a time.
 * start_index resets the shared index_writer; each solution then passes through add_to_index,
 * which appends a list item to the body; once index_page_full holds, finish_index_page wraps that
 * body in head, notes and navigation, empties it and moves to the next page number. Levels and the
 * analysed flag gather across pages, so levels_page needs all solutions added first, while
 * index_list_page needs none of them.
 */
#include "view/output/puzzle_index.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "view/drawing/puzzle_drawing.h"
#include "view/drawing/svg_text.h"
#include "view/output/page_writer.h"
#include "view/output/puzzle_page.h"
#include "view/record/solution_code.h"
#include "view/record/vector_at.h"

namespace {

// Page 1 carries no number and later pages get theirs appended: run 3, page 2 gives
// "pellatro-run-3-index-2.html", and page 1 without runs "pellatro-index.html". The links between
// index pages are built here as well, so names and links change together.
std::string index_page_name(int32_t run_number, bool with_run, int32_t page_number) {
    char name[80];
    if (with_run) {
        std::snprintf(name, sizeof name, "pellatro-run-%d-index", run_number);
    } else {
        std::snprintf(name, sizeof name, "pellatro-index");
    }
    std::string out = name;
    if (page_number > 1) appendf(out, "-%d", page_number);
    out += ".html";
    return out;
}

// A top layer of at most this many cells is spelt out row by row (5x5).
constexpr int32_t CAPTION_ROWS_MOST_CELLS = 25;

// The number of solutions the index draws: 450 stay 450, 12000 become 10000. Page counts and the
// end of the last page use this, while texts that state the size of the record use the total
// itself.
int32_t indexed(int32_t total) { return std::min(total, INDEX_MOST_SOLUTIONS); }

// Division rounded up: 200 solutions give 199 / 200 + 1 = 1 page, 201 give 2, and 12000 are first
// cut to 10000 and give 50. An empty record still has one page.
int32_t index_pages(int32_t total) {
    return total == 0 ? 1 : (indexed(total) - 1) / INDEX_PAGE_SOLUTIONS + 1;
}

// Passed to appendf as an argument of %s, never as part of the format, so percent signs such as
// the one in width:100% stand single. The class names must match those written by add_to_index and
// the page functions below.
constexpr const char* INDEX_STYLE =
    "html{background:#f6f4ef}"
    "body{margin:0 auto;padding:16px 20px 40px;max-width:1160px;color:#2b3140;"
    "font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    "h1{font-size:26px;margin:12px 0 4px;color:#1d2230;overflow-wrap:anywhere}"
    "p{font-size:14px;line-height:1.45;margin:0 0 12px;max-width:48em}a{color:#1f5fa8}"
    ".unfinished{color:#8a2a12;font-weight:700}"
    ".solutions{list-style:none;margin:0;padding:0;display:grid;"
    "grid-template-columns:repeat(auto-fill,minmax(120px,1fr));gap:12px 14px}"
    ".solutions li{font-size:13px;text-align:center}"
    ".solutions a{display:block;text-decoration:none}"
    ".solutions .level{display:block;font-size:12px;font-weight:700}"
    ".solutions .about{display:block;font-size:11px;color:#5a6070;overflow-wrap:anywhere}"
    ".solutions code{display:block;font-size:11px;color:#5a6070}"
    "svg{display:block;width:100%;height:auto;margin:0 auto}"
    "svg polygon,.cells{stroke:rgba(20,24,36,.22);stroke-width:.5}"
    ".piece-edges{fill:none;stroke:#1d2230;stroke-width:.9}"
    "nav{margin:18px 0;font-size:14px}"
    ".index-pages{columns:14em;font-size:14px}"
    ".solutions .code{display:block;font-size:11px;font-family:'DejaVu Sans Mono','Liberation "
    "Mono',monospace}"
    "@media print{html{background:#fff}.solutions li{break-inside:avoid}}";

std::string page_head(const std::string& title) {
    std::string page;
    // The title goes in as it is, so callers escape the puzzle's name first. The body element is
    // left open here, and each caller writes the closing tags at its own end.
    appendf(page,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n",
            title.c_str(), INDEX_STYLE);
    return page;
}

// What every index page and the list of them say of the record as a whole.
std::string record_notes(const index_writer& index) {
    const puzzle_header& h = *index.header;
    std::string out;
    appendf(out, "<p>Run %d of %d in %s: %d\u00d7%d\u00d7%d box. ", index.run_number, index.source.run_count,
            html_escape(index.source.file_name).c_str(), h.size.x, h.size.y, h.size.z);
    if (index.linked > 0) {
        appendf(out, "The pages of solutions 1 to %d are written with this index and linked from it; ",
                index.linked);
    }
    out +=
        "<code>pellatro-view --solution N</code> writes the page of solution N and links it from the index "
        "pages that list it.</p>\n";
    // With 12000 solutions this reads "solutions 10001 to 12000 are left out". The link to the
    // full list appears only where list_page has been set.
    if (index.total > INDEX_MOST_SOLUTIONS) {
        appendf(out,
                "<p>This index draws the first %d solutions only: solutions %d to %d are left out of it, "
                "and <code>--solution N</code> writes the page of any of them.",
                INDEX_MOST_SOLUTIONS, INDEX_MOST_SOLUTIONS + 1, index.total);
        if (!index.list_page.empty())
            appendf(out, " <a href=\"%s\">The list of all %d solutions</a> names every one.",
                    index.list_page.c_str(), index.total);
        out += "</p>\n";
    }
    if (!index.source.finished) {
        appendf(out, "<p class=\"unfinished\">%s</p>\n", html_escape(unfinished_note(index.source)).c_str());
    }
    return out;
}

}  // namespace

void start_index(index_writer& index, const puzzle_header& header, const page_source& source,
                 int32_t run_number, bool with_run, int32_t total, int32_t linked) {
    // Assigning an empty writer also clears has_page, draws_page and list_page, so these must be
    // set after this call, not before. The source is copied, but only the address of the header is
    // kept: the header must outlive the index.
    index = {};
    index.header = &header;
    index.source = source;
    index.run_number = run_number;
    index.with_run = with_run;
    index.total = total;
    index.linked = linked;
}

// Solutions count from 1, so number 10000 is the last one in. add_to_index makes no such check
// itself.
bool in_index(int32_t solution_number) { return solution_number <= INDEX_MOST_SOLUTIONS; }

// What the index says of whether a solution comes apart; nothing when the
// record does not say.
std::string level_text(const puzzle_solution& s) {
    switch (s.apart) {
        case apart_verdict::comes_apart:
            return "<span class=\"level\">level " + html_escape(s.level) + "</span>";
        case apart_verdict::locked: return "<span class=\"level\">does not come apart</span>";
        case apart_verdict::not_analysed: return "<span class=\"level\">not analysed</span>";
        case apart_verdict::not_asked: break;
    }
    return "";
}

// A level's numbers, for comparing two levels number by number.
std::vector<int64_t> level_numbers(const std::string& level) {
    // Starts with one number so that back() is valid from the first digit on: "12.3" becomes {12,
    // 3}, and an empty level {0}. Characters other than the dot are taken as digits, so the level
    // must hold nothing else.
    std::vector<int64_t> numbers{0};
    for (const char c : level) {
        if (c == '.') {
            numbers.push_back(0);
        } else {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// Cells are numbered x + size.x * (y + size.y * z), with x running fastest; the lookups here rely
// on copy_at and empty_cells using that same numbering.
std::string index_caption(const puzzle_header& h, const puzzle_solution& s) {
    const cube_pos size = h.size;
    const auto name_at = [&](int32_t x, int32_t y, int32_t z) {
        const int32_t copy = at(s.copy_at, x + size.x * (y + size.y * z));
        if (copy >= 0) return at(h.entries, at(s.copies, copy).entry).name;
        const int32_t index = x + size.x * (y + size.y * z);
        // Reached only for a cell without a copy. binary_search tells a cell left empty from a
        // hole of the box, which requires empty_cells to be in ascending order.
        const bool empty = std::binary_search(s.empty_cells.begin(), s.empty_cells.end(), index);
        return empty ? EMPTY_CHAR : HOLE_CHAR;
    };
    std::string out;
    if (size.z == 1) {
        out = "corners ";
        out += name_at(0, 0, 0);
        out += name_at(size.x - 1, 0, 0);
        out += name_at(size.x - 1, size.y - 1, 0);
        out += name_at(0, size.y - 1, 0);
        return out;
    }
    const int32_t top = size.z - 1;
    out = "top";
    if (size.x * size.y <= CAPTION_ROWS_MOST_CELLS) {
        // Rows run from the largest y down, so the back row comes first. A 3x2 top layer gives
        // "top" followed by two groups of three letters, y = 1 and then y = 0.
        for (int32_t y = size.y - 1; y >= 0; --y) {
            out += ' ';
            for (int32_t x = 0; x < size.x; ++x) out += name_at(x, y, top);
        }
        return out;
    }
    // Too many cells to spell out: how many cells of each piece.
    std::vector<int32_t> cells(h.entries.size(), 0);
    // Counts by entry rather than by copy, so two copies of one piece add up. A 6x5 top layer, 30
    // cells, comes here and might read "top 12L 18T"; pieces that do not reach the layer are left
    // out below.
    for (int32_t y = 0; y < size.y; ++y) {
        for (int32_t x = 0; x < size.x; ++x) {
            const int32_t copy = at(s.copy_at, x + size.x * (y + size.y * top));
            if (copy >= 0) ++at(cells, at(s.copies, copy).entry);
        }
    }
    for (size_t e = 0; e < cells.size(); ++e) {
        if (cells[e] > 0) appendf(out, " %d%c", cells[e], h.entries[e].name);
    }
    return out;
}

bool index_page_drawn(const index_writer& index) {
    return !index.draws_page || index.draws_page(index.page_number);
}

bool index_links(const index_writer& index, int32_t solution_number) {
    return index.has_page ? index.has_page(solution_number) : solution_number <= index.linked;
}

void add_to_index(index_writer& index, const puzzle_solution& s) {
    const puzzle_header& h = *index.header;
    // Recorded before the test for an undrawn page, so that the page of levels also lists
    // solutions whose index page is left as it stands.
    if (s.apart != apart_verdict::not_asked) index.analysed = true;
    if (s.apart == apart_verdict::comes_apart) index.levels.push_back({s.level, s.solution_number});
    // The counters advance for an undrawn page too. Without that, index_page_full would not see
    // its end, and the following pages would hold the wrong solutions.
    if (!index_page_drawn(index)) {
        ++index.on_page;
        index.last_added = s.solution_number;
        return;
    }
    drawing_request r;
    r.view = "thumbnail";
    r.cell = cell_for_width(h.size, 110.0, 2.0, 16.0);
    r.faces_marked = false;
    std::string body;
    const std::vector<copy_look> all(s.copies.size(), copy_look::full);
    // A flat box as its map from above, as its page draws it.
    if (h.size.z == 1) r.cell = std::clamp(110.0 / std::max(h.size.x, h.size.y), 2.0, 16.0);
    // A flat box takes its cell size from its longer side: 6x10 gives 110 / 10 = 11. Other boxes
    // are sized by the width of their slanted drawing, through cell_for_width.
    const view_box box =
        h.size.z == 1 ? draw_map(body, h, s, all, r, 3.0) : draw_filling(body, h, s, all, r, 3.0);
    const int32_t n = s.solution_number;
    const std::string about = html_escape(index_caption(h, s));
    std::string drawing;
    appendf(drawing,
            "<svg viewBox=\"0 0 %.0f %.0f\" style=\"max-width:%.0fpx\" role=\"img\" "
            "aria-label=\"Solution %d, %s\">\n%s</svg>Solution %d",
            box.width, box.height, box.width, n, about.c_str(), body.c_str(), n);
    const std::string level = level_text(s);
    const std::string code = solution_code(h, s);
    // Only a solution whose page exists gets a link around its drawing; the others show the option
    // that would write the page. Both forms carry the id "n" plus the number.
    if (index_links(index, n)) {
        appendf(index.body,
                "<li id=\"n%d\"><a href=\"%s\">%s</a>%s<span class=\"about\">%s</span><span "
                "class=\"code\">%s</span></li>\n",
                n, page_name(s.run_number, n, index.with_run).c_str(), drawing.c_str(), level.c_str(),
                about.c_str(), code.c_str());
    } else {
        appendf(index.body,
                "<li id=\"n%d\">%s%s<span class=\"about\">%s</span><code>--solution %d</code><span "
                "class=\"code\">%s</span></li>\n",
                n, drawing.c_str(), level.c_str(), about.c_str(), n, code.c_str());
    }
    ++index.on_page;
    index.last_added = n;
}

// A page closes by count, or at the last solution the index draws: with 450 solutions the first
// two close at 200 each and the third at number 450, holding 50. This relies on solutions being
// added in rising order. With a total of 0 it holds at once.
bool index_page_full(const index_writer& index) {
    return index.on_page >= INDEX_PAGE_SOLUTIONS || index.last_added >= indexed(index.total);
}

std::string current_index_name(const index_writer& index) {
    return index_page_name(index.run_number, index.with_run, index.page_number);
}

int32_t index_page_count(const index_writer& index) { return index_pages(index.total); }

std::string index_list_name(const index_writer& index) {
    char name[80];
    if (index.with_run) {
        std::snprintf(name, sizeof name, "pellatro-run-%d-index-pages.html", index.run_number);
    } else {
        std::snprintf(name, sizeof name, "pellatro-index-pages.html");
    }
    return name;
}

std::string finish_index_page(index_writer& index) {
    // An undrawn page still has to be finished, since this moves page_number on; the caller gets
    // an empty string and should keep the file already there.
    if (!index_page_drawn(index)) {
        index.body.clear();
        index.on_page = 0;
        ++index.page_number;
        return "";
    }
    const puzzle_header& h = *index.header;
    const std::string name = html_escape(h.name);
    const int32_t pages = index_pages(index.total);
    // The range comes from the page number and the count, not from the solutions themselves, so it
    // is right only if they were added without gaps: page 3 with 50 solutions gives 401 to 450.
    const int32_t first = (index.page_number - 1) * INDEX_PAGE_SOLUTIONS + 1;
    const int32_t last = first + index.on_page - 1;
    char title[64];
    std::snprintf(title, sizeof title, ": solutions %d to %d, run %d", first, last, index.run_number);
    std::string page = page_head(name + title);
    appendf(page, "<h1>%s: solutions %d to %d of %d%s</h1>\n", name.c_str(), first, last, index.total,
            index.source.finished ? "" : " found");
    page += record_notes(index);
    std::string nav = "<nav>";
    if (index.page_number > 1) {
        appendf(nav, "<a href=\"%s\">previous</a> ",
                index_page_name(index.run_number, index.with_run, index.page_number - 1).c_str());
    }
    appendf(nav, "index page %d of %d", index.page_number, pages);
    if (index.page_number < pages) {
        appendf(nav, " <a href=\"%s\">next</a>",
                index_page_name(index.run_number, index.with_run, index.page_number + 1).c_str());
    }
    if (pages > 1) appendf(nav, " \u00b7 <a href=\"%s\">all index pages</a>", index_list_name(index).c_str());
    // True as soon as one solution added so far had a verdict, on this page or an earlier one.
    if (index.analysed) {
        appendf(nav, " \u00b7 <a href=\"%s\">by level, the highest first</a>",
                levels_page_name(index).c_str());
    }
    if (!index.list_page.empty()) {
        appendf(nav, " \u00b7 <a href=\"%s\">all %d solutions in one list, with a search</a>",
                index.list_page.c_str(), index.total);
    }
    nav += "</nav>\n";
    page += nav;
    page += "<ol class=\"solutions\">\n";
    page += index.body;
    page += "</ol>\n";
    page += nav;
    page += "</body>\n</html>\n";
    // The reset comes after the body has been copied into the page. The name from
    // current_index_name has to be read before this call, because page_number changes here.
    index.body.clear();
    index.on_page = 0;
    ++index.page_number;
    return page;
}

std::string index_list_page(const index_writer& index) {
    const std::string name = html_escape(index.header->name);
    const int32_t pages = index_pages(index.total);
    char title[64];
    std::snprintf(title, sizeof title, ": the index pages, run %d", index.run_number);
    std::string page = page_head(name + title);
    appendf(page, "<h1>%s: %d index pages</h1>\n", name.c_str(), pages);
    page += record_notes(index);
    if (!index.list_page.empty()) {
        appendf(page, "<nav><a href=\"%s\">All %d solutions in one list, with a search</a></nav>\n",
                index.list_page.c_str(), index.total);
    }
    page += "<ol class=\"index-pages\">\n";
    for (int32_t p = 1; p <= pages; ++p) {
        const int32_t first = (p - 1) * INDEX_PAGE_SOLUTIONS + 1;
        // The last page may be short: with 450 solutions page 3 ends at min(600, 450) = 450.
        const int32_t last = std::min(p * INDEX_PAGE_SOLUTIONS, indexed(index.total));
        appendf(page, "<li><a href=\"%s\">solutions %d to %d</a></li>\n",
                index_page_name(index.run_number, index.with_run, p).c_str(), first, last);
    }
    page += "</ol>\n</body>\n</html>\n";
    return page;
}

std::string levels_page_name(const index_writer& index) {
    return index.with_run ? "pellatro-run-" + std::to_string(index.run_number) + "-levels.html"
                          : std::string("pellatro-levels.html");
}

std::string levels_page(const index_writer& index) {
    const std::string name = html_escape(index.header->name);
    std::vector<std::pair<std::vector<int64_t>, int32_t>> order;
    // Levels are compared as numbers, not as text, so 10 ranks above 9, and 5.2 above 5 because a
    // longer list with the same start is the greater one.
    for (const auto& [level, n] : index.levels) order.push_back({level_numbers(level), n});
    // The highest level first, number by number; the same levels in search order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    char title[64];
    std::snprintf(title, sizeof title, ": the solutions by level, run %d", index.run_number);
    std::string page = page_head(name + title);
    appendf(page, "<h1>%s: %zu solutions that come apart, the highest level first</h1>\n", name.c_str(),
            order.size());
    page += record_notes(index);
    std::string back = "<nav><a href=\"" + index_page_name(index.run_number, index.with_run, 1) +
                       "\">\u2190 the index of all solutions</a>";
    if (!index.list_page.empty())
        back += " \u00b7 <a href=\"" + index.list_page + "\">all solutions in one list, with a search</a>";
    back += "</nav>\n";
    page += back;
    page += "<ol class=\"levels\">\n";
    for (const auto& [numbers, n] : order) {
        // The level is put together again from its numbers, joined by dots, so what is shown is
        // what the sort compared.
        std::string level;
        for (const int64_t number : numbers) {
            if (!level.empty()) level += '.';
            level += std::to_string(number);
        }
        if (index_links(index, n)) {
            appendf(page, "<li>level %s: <a href=\"%s\">solution %d</a></li>\n", level.c_str(),
                    page_name(index.run_number, n, index.with_run).c_str(), n);
        } else {
            appendf(page, "<li>level %s: solution %d <code>--solution %d</code></li>\n", level.c_str(), n, n);
        }
    }
    page += "</ol>\n" + back + "</body>\n</html>\n";
    return page;
}

std::string index_name_of(int32_t run_number, bool with_run, int32_t solution_number) {
    // Solutions 1 to 200 lie on page 1 and 201 starts page 2; subtracting 1 first keeps 200 off
    // page 2.
    if (!in_index(solution_number)) return "";
    return index_page_name(run_number, with_run, (solution_number - 1) / INDEX_PAGE_SOLUTIONS + 1);
}
