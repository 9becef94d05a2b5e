#include "view/output/puzzle_index.h"

#include <cstdio>
#include <vector>

#include "view/drawing/puzzle_drawing.h"
#include "view/drawing/svg_text.h"
#include "view/output/page_writer.h"
#include "view/output/puzzle_page.h"

namespace {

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

int32_t index_pages(int32_t total) { return total == 0 ? 1 : (total - 1) / INDEX_PAGE_SOLUTIONS + 1; }

constexpr const char* INDEX_STYLE =
    "html{background:#f6f4ef}"
    "body{margin:0 auto;padding:16px 20px 40px;max-width:1160px;color:#2b3140;"
    "font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    "h1{font-size:26px;margin:12px 0 4px;color:#1d2230;overflow-wrap:anywhere}"
    "p{font-size:14px;line-height:1.45;margin:0 0 12px;max-width:48em}a{color:#1f5fa8}"
    ".solutions{list-style:none;margin:0;padding:0;display:grid;"
    "grid-template-columns:repeat(auto-fill,minmax(120px,1fr));gap:12px 14px}"
    ".solutions a{display:block;text-decoration:none;font-size:13px;text-align:center}"
    "svg{display:block;width:100%;height:auto;margin:0 auto}"
    "svg polygon,.cells{stroke:rgba(20,24,36,.22);stroke-width:.5}"
    ".piece-edges{fill:none;stroke:#1d2230;stroke-width:.9}"
    "nav{margin:18px 0;font-size:14px}";

}  // namespace

void start_index(index_writer& index, const puzzle_header& header, const page_source& source,
                 int32_t run_number, bool with_run, int32_t total) {
    index = {};
    index.header = &header;
    index.source = source;
    index.run_number = run_number;
    index.with_run = with_run;
    index.total = total;
}

void add_to_index(index_writer& index, const puzzle_solution& s) {
    const puzzle_header& h = *index.header;
    drawing_request r;
    r.view = "thumbnail";
    r.cell = cell_for_width(h.size, 110.0, 2.0, 16.0);
    r.faces_marked = false;
    std::string body;
    const std::vector<copy_look> all(s.copies.size(), copy_look::full);
    const view_box box = draw_filling(body, h, s, all, r, 3.0);
    const std::string page = page_name(s.run_number, s.solution_number, index.with_run);
    appendf(index.body,
            "<li><a href=\"%s\"><svg viewBox=\"0 0 %.0f %.0f\" style=\"max-width:%.0fpx\" role=\"img\" "
            "aria-label=\"Solution %d\">\n%s</svg>Solution %d</a></li>\n",
            page.c_str(), box.width, box.height, box.width, s.solution_number, body.c_str(),
            s.solution_number);
    ++index.on_page;
}

bool index_page_full(const index_writer& index) { return index.on_page >= INDEX_PAGE_SOLUTIONS; }

std::string current_index_name(const index_writer& index) {
    return index_page_name(index.run_number, index.with_run, index.page_number);
}

std::string finish_index_page(index_writer& index) {
    const puzzle_header& h = *index.header;
    const std::string name = html_escape(h.name);
    const int32_t pages = index_pages(index.total);
    const int32_t first = (index.page_number - 1) * INDEX_PAGE_SOLUTIONS + 1;
    const int32_t last = first + index.on_page - 1;
    std::string page;
    appendf(page,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s: solutions %d to %d, run %d</title>\n<style>%s</style>\n</head>\n<body>\n",
            name.c_str(), first, last, index.run_number, INDEX_STYLE);
    appendf(page, "<h1>%s: solutions %d to %d of %d</h1>\n", name.c_str(), first, last, index.total);
    appendf(page,
            "<p>Run %d of %d in %s: %d\u00d7%d\u00d7%d box. The pages of the first %d solutions are written "
            "with this index; <code>pellatro-view --solution N</code> writes the page of any other.</p>\n",
            index.run_number, index.source.run_count, html_escape(index.source.file_name).c_str(), h.size.x,
            h.size.y, h.size.z, DEFAULT_PAGES);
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
    nav += "</nav>\n";
    page += nav;
    page += "<ol class=\"solutions\">\n";
    page += index.body;
    page += "</ol>\n";
    page += nav;
    page += "</body>\n</html>\n";
    index.body.clear();
    index.on_page = 0;
    ++index.page_number;
    return page;
}

std::string index_name_of(int32_t run_number, bool with_run, int32_t solution_number) {
    return index_page_name(run_number, with_run, (solution_number - 1) / INDEX_PAGE_SOLUTIONS + 1);
}
