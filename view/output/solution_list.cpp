/*
 * Writes a web page that lists the solutions of one run, a line for each, straight into a streamed
 * file rather than building the whole page in memory. The calls must come in order on the same
 * list: start_list opens the file and the ordered list, add_to_list appends one item per solution,
 * and finish_list closes the markup and the stream. They share the stream and the entry count kept
 * in the solution_list, and each returns false as soon as a write fails. The ids written by the
 * first two are what the script added by the last one looks up to search the lines.
 */
#include "view/output/solution_list.h"

#include "view/drawing/svg_text.h"
#include "view/output/puzzle_index.h"
#include "view/record/solution_code.h"

namespace {

// Holds a literal percent sign in "100%", so it must reach appendf as an argument for %s and never
// be pasted into a format string.
constexpr const char* LIST_STYLE =
    "html{background:#f6f4ef}"
    "body{margin:0 auto;padding:16px 20px 40px;max-width:1160px;color:#2b3140;"
    "font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    "h1{font-size:26px;margin:12px 0 4px;color:#1d2230;overflow-wrap:anywhere}"
    "p{font-size:14px;line-height:1.45;margin:0 0 12px;max-width:48em}a{color:#1f5fa8}"
    ".unfinished{color:#8a2a12;font-weight:700}nav{margin:12px 0;font-size:14px}"
    ".find{margin:12px 0;font-size:14px}.find input{font:inherit;width:min(24em,100%);padding:3px 6px}"
    ".all{list-style:none;margin:0;padding:0;columns:19em;column-gap:24px;font-size:13px;line-height:1.5}"
    ".all li{break-inside:avoid;overflow-wrap:anywhere}.all .n{display:inline-block;min-width:3.2em}"
    ".all code{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:12px}"
    ".all .about,.all .level{color:#5a6070}";

// The page's search: every line whose text holds what is typed (letters in
// any case) stays, the others hide; a number alone finds that solution.
constexpr const char* LIST_SCRIPT =
    "(function(){var box=document.getElementById('find');var count=document.getElementById('found');"
    "var items=Array.prototype.slice.call(document.querySelectorAll('#all>li'));"
    "var texts=items.map(function(li){return li.textContent.toLowerCase();});"
    "document.getElementById('finder').hidden=false;var timer=null;"
    "function run(){var q=box.value.trim().toLowerCase();var shown=0;"
    "var number=/^[0-9]+$/.test(q)?'n'+q:'';"
    "items.forEach(function(li,i){var keep=q===''||(number?li.id===number:texts[i].indexOf(q)>=0);"
    "li.hidden=!keep;if(keep)shown+=1;});"
    "count.textContent=q===''?'':shown+(shown===1?' solution':' solutions');}"
    "box.addEventListener('input',function(){clearTimeout(timer);timer=setTimeout(run,120);});"
    "if(location.hash.length>2){var at=document.getElementById(location.hash.slice(1));"
    "if(at)at.scrollIntoView();}})();";

// The words are not escaped here, so add_to_list does that. An empty result means there is nothing
// to say, and the line then gets no level at all.
std::string level_words(const puzzle_solution& s) {
    switch (s.apart) {
        case apart_verdict::comes_apart: return "level " + s.level;
        case apart_verdict::locked: return "does not come apart";
        case apart_verdict::not_analysed: return "not analysed";
        // Leaves the switch for the empty string below. With no default case, a compiler can warn
        // when a new verdict is not handled.
        case apart_verdict::not_asked: break;
    }
    return "";
}

}  // namespace

// Run 3 gives "pellatro-run-3-solutions.html" when `with_run` is set. Otherwise the number is
// ignored and every run gets the same name, so lists of several runs in one folder need the flag.
std::string list_page_name(int32_t run_number, bool with_run) {
    return with_run ? "pellatro-run-" + std::to_string(run_number) + "-solutions.html"
                    : std::string("pellatro-solutions.html");
}

// Leaves the ordered list open for add_to_list. `total` is only printed, never compared with the
// number of lines added, so the caller must know it beforehand.
bool start_list(solution_list& list, const std::string& path, const puzzle_header& h,
                const page_source& source, int32_t run_number, int32_t total, const std::string& index_page,
                std::string& error) {
    // Reset before the file is opened, so a reused list counts from zero even if opening fails.
    list.entries = 0;
    if (!open_streamed(list.file, path, error)) return false;
    const std::string name = html_escape(h.name);
    std::string head;
    // The values must follow the order of the conversions: name, total and run for the title, then
    // the style, then name, total and ending for the heading. An unfinished run reads "all 12
    // solutions found", a finished one "all 12 solutions".
    appendf(head,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s: all %d solutions, run %d</title>\n<style>%s</style>\n</head>\n<body>\n"
            "<h1>%s: all %d solutions%s</h1>\n",
            name.c_str(), total, run_number, LIST_STYLE, name.c_str(), total,
            source.finished ? "" : " found");
    appendf(head,
            "<p>Run %d of %d in %s: %d\u00d7%d\u00d7%d box. Each line is one solution: its number, linked to "
            "its page where that is written (<code>pellatro-view --solution N</code> writes the page of "
            "solution N and links it here), its code, which no other solution of the record shares, what "
            "the index says of it, and its level where the record says.</p>\n",
            run_number, source.run_count, html_escape(source.file_name).c_str(), h.size.x, h.size.y,
            h.size.z);
    if (!source.finished) {
        appendf(head, "<p class=\"unfinished\">%s</p>\n", html_escape(unfinished_note(source)).c_str());
    }
    head += "<nav><a href=\"" + index_page + "\">\u2190 the index, with drawings</a></nav>\n";
    // The search box starts hidden and the script reveals it, so a reader without scripting sees
    // no dead field. The ids finder, find, found and all are looked up by LIST_SCRIPT and must
    // change together with it.
    head +=
        "<p class=\"find\" id=\"finder\" hidden><label>Find a solution by its number, its code or "
        "its text: <input type=\"search\" id=\"find\" autocomplete=\"off\"></label> <span id=\"found\" "
        "aria-live=\"polite\"></span></p>\n<ol class=\"all\" id=\"all\">\n";
    return append_streamed(list.file, head, error);
}

// The item's id is "n" and the solution number, which serves both links such as #n12 and the
// number search: typing 12 compares whole ids, so it keeps n12 but not n112. Numbers must
// therefore be unique within the page.
bool add_to_list(solution_list& list, const puzzle_header& h, const puzzle_solution& s,
                 const std::string& page, std::string& error) {
    const int32_t n = s.solution_number;
    std::string line;
    // Without a page the number is plain text, but it keeps the class "n" so that both kinds of
    // line align.
    if (page.empty()) {
        appendf(line, "<li id=\"n%d\"><span class=\"n\">%d</span>", n, n);
    } else {
        appendf(line, "<li id=\"n%d\"><a class=\"n\" href=\"%s\">%d</a>", n, page.c_str(), n);
    }
    appendf(line, " <code>%s</code> <span class=\"about\">%s</span>", solution_code(h, s).c_str(),
            html_escape(index_caption(h, s)).c_str());
    const std::string level = level_words(s);
    if (!level.empty()) appendf(line, " <span class=\"level\">%s</span>", html_escape(level).c_str());
    line += "</li>\n";
    // Counted before the write, so the count includes a line whose append fails.
    ++list.entries;
    return append_streamed(list.file, line, error);
}

bool finish_list(solution_list& list, const std::string& index_page, const std::string& levels_page,
                 std::string& error) {
    std::string tail = "</ol>\n<nav><a href=\"" + index_page + "\">\u2190 the index, with drawings</a>";
    if (!levels_page.empty())
        tail += " \u00b7 <a href=\"" + levels_page + "\">by level, the highest first</a>";
    tail += "</nav>\n<script>";
    // Comes after the list because the script runs as soon as it is parsed and collects the items
    // once. Placed earlier, it would find none to search or scroll to.
    tail += LIST_SCRIPT;
    tail += "</script>\n</body>\n</html>\n";
    // If the last append fails, finish_streamed is not called and `error` keeps the message of the
    // append.
    return append_streamed(list.file, tail, error) && finish_streamed(list.file, error);
}
