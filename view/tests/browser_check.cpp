// Renders the example page, and pages of a flat box, a cube and a shaped box
// of puzzle runs, in headless Chromium and checks what they show:
//  - the drawings in their colours: known cells of the assembled cube, the
//    lifted layers and the four corner views in their piece's colour, and in
//    every step the newest piece in its colour and an earlier one dimmed;
//  - that the page does not scroll sideways in a 1024-pixel window, nor in a
//    phone-wide one;
//  - that printed on A4 and on Letter, every page holds whole steps;
//  - on the puzzle pages, every outside face of the assembled box in the
//    colour of the piece its filling puts there.
// Screenshots are read with libpng, printed pages with poppler's pdftotext.
// Exit 0 passed, 1 failed, 77 skipped (no chromium or no pdftotext to run).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "view/drawing/page_layout.h"
#include "view/drawing/piece_colours.h"
#include "view/drawing/puzzle_drawing.h"
#include "view/output/builtin/page_render.h"
#include "view/output/page_writer.h"
#include "view/output/puzzle_page.h"
#include "view/record/builtin/piece_shapes.h"
#include "view/record/solutions_reader.h"
#include "view/steps/builtin/assembly_plan.h"
#include "view/tests/png_read.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"
#include "view/tests/step_visibility.h"
#include "view/tests/test_fixtures.h"

namespace {

constexpr int EXIT_SKIP = 77;
constexpr int BROWSER_TIMEOUT_S = 90;

// The first of `names` in a folder of PATH, or "".
std::string find_on_path(std::initializer_list<const char*> names) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const char* name : names) {
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// PELLATRO_CHROMIUM names the browser; otherwise the first chromium on PATH.
std::string find_chromium() {
    const char* setting = std::getenv("PELLATRO_CHROMIUM");
    if (setting != nullptr && *setting != '\0') return access(setting, X_OK) == 0 ? setting : "";
    return find_on_path({"chromium", "chromium-browser"});
}

// Runs the browser with a time limit; its exit status, or -1.
int run_browser(const std::string& chromium, const std::vector<std::string>& args, const std::string& log) {
    // The child reopens stdout, which would write out a copy of what is buffered.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setpgid(0, 0);  // its helpers stay in this group, so a hung run can be ended whole
        std::FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(chromium.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(chromium.c_str(), argv.data());
        _exit(127);
    }
    for (int waited = 0; waited < BROWSER_TIMEOUT_S * 10; ++waited) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(100000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::fprintf(stderr, "chromium did not finish within %d s\n", BROWSER_TIMEOUT_S);
    return -1;
}

struct browser {
    std::string chromium;
    std::string dir;  // scratch folder for pages, profiles, screenshots and logs
    int runs = 0;
};

// Opens `html` (written to a file of the scratch folder) in a fresh headless
// browser with `what` added to its arguments: a screenshot or a printout.
// 1 when the browser exited 0 and wrote `output`.
int32_t run_page(browser& b, const std::string& html, const std::vector<std::string>& what,
                 const std::string& output) {
    const std::string n = std::to_string(++b.runs);
    const std::string page = b.dir + "/page-" + n + ".html";
    const std::string profile = b.dir + "/profile-" + n;
    const std::string log = b.dir + "/chromium-" + n + ".log";
    std::string write_error;
    if (!write_file_atomically(page, html, write_error)) {
        std::fprintf(stderr, "%s\n", write_error.c_str());
        return 0;
    }
    mkdir(profile.c_str(), 0700);
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile,
                                     "--force-device-scale-factor=1",
                                     "--force-color-profile=srgb"};
    args.insert(args.end(), what.begin(), what.end());
    // Chromium refuses to start as root with its sandbox; users are not root.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("file://" + page);
    const int status = run_browser(b.chromium, args, log);
    if (status != 0 || access(output.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "chromium exited with %d, %s not written\n--- chromium log ---\n%s\n", status,
                     output.c_str(), read_text_file(log).c_str());
        return 0;
    }
    return 1;
}

// A screenshot of `html` in a window of the given size, read back.
int32_t screenshot(browser& b, const std::string& html, int32_t width, int32_t height,
                   const std::vector<std::string>& extra, rgba_image& image) {
    const std::string shot = b.dir + "/shot-" + std::to_string(b.runs + 1) + ".png";
    std::vector<std::string> what = {"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                     "--screenshot=" + shot};
    what.insert(what.end(), extra.begin(), extra.end());
    if (run_page(b, html, what, shot) == 0) return 0;
    std::string error;
    if (read_png(shot, image, error) == 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 0;
    }
    return 1;
}

// The page with a style sheet of the check's own after the page's.
std::string with_style(const std::string& page, const std::string& css) {
    std::string out = page;
    const size_t at = out.find("</head>");
    if (at != std::string::npos) out.insert(at, "<style>" + css + "</style>\n");
    return out;
}

struct sample_case {
    const char* view;  // "cube" or "layers"
    cube_pos cell;
    int32_t face;
    char piece;  // as the example picture shows the cell
};

// Cells of the example filling, read off its picture by hand.
const sample_case samples[] = {
    {"cube", {1, 5, 5}, FACE_TOP, '9'},     {"cube", {5, 1, 5}, FACE_TOP, 'D'},
    {"cube", {3, 3, 5}, FACE_TOP, '5'},     {"cube", {5, 5, 5}, FACE_TOP, '7'},
    {"cube", {1, 1, 1}, FACE_FRONT, 'C'},   {"cube", {3, 1, 3}, FACE_FRONT, '6'},
    {"cube", {5, 1, 4}, FACE_FRONT, 'B'},   {"cube", {5, 5, 1}, FACE_RIGHT, 'A'},
    {"cube", {5, 3, 4}, FACE_RIGHT, '3'},   {"layers", {3, 3, 3}, FACE_TOP, 'F'},
    {"layers", {2, 4, 2}, FACE_TOP, 'G'},   {"layers", {4, 2, 4}, FACE_TOP, 'E'},
    {"layers", {1, 5, 1}, FACE_TOP, 'H'},   {"layers", {3, 3, 2}, FACE_TOP, '1'},
    {"layers", {5, 1, 5}, FACE_FRONT, 'D'}, {"layers", {5, 2, 3}, FACE_RIGHT, 'B'},
    {"layers", {2, 1, 2}, FACE_FRONT, '2'},
};

// A point well inside the face, clear of its centred label and of its edges.
screen_point sample_point(const face_outline& f) {
    size_t far = 0;
    double best = -1.0;
    for (size_t k = 0; k < f.corners.size(); ++k) {
        const double d = std::hypot(f.corners[k].x - f.centre.x, f.corners[k].y - f.centre.y);
        if (d > best) {
            best = d;
            far = k;
        }
    }
    return {f.centre.x + 0.55 * (f.corners[far].x - f.centre.x),
            f.centre.y + 0.55 * (f.corners[far].y - f.centre.y)};
}

bool pixel_matches(const rgba_image& image, int32_t x, int32_t y, rgb_colour want, std::string& seen) {
    constexpr int TOLERANCE = 3;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t px = x + dx;
            const int32_t py = y + dy;
            if (px < 0 || py < 0 || static_cast<uint32_t>(px) >= image.width ||
                static_cast<uint32_t>(py) >= image.height) {
                seen = "outside the screenshot";
                return false;
            }
            const uint8_t* p =
                &image.pixels[(static_cast<size_t>(py) * image.width + static_cast<size_t>(px)) * 4];
            if (std::abs(p[0] - want.r) > TOLERANCE || std::abs(p[1] - want.g) > TOLERANCE ||
                std::abs(p[2] - want.b) > TOLERANCE) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "#%02x%02x%02x", p[0], p[1], p[2]);
                seen = buf;
                return false;
            }
        }
    }
    return true;
}

// Where the check pins a drawing in its window, and the drawing's viewBox.
struct pin {
    std::string id;
    view_box box;
    double left;
    double top;
};

screen_point on_screen(const pin& p, screen_point at) {
    return {at.x - p.box.x + p.left, at.y - p.box.y + p.top};
}

// Samples of the four corner views, read off the example picture by hand:
// each view shows the top and the two sides next to its corner.
struct corner_sample {
    int32_t turn;
    cube_pos cell;
    int32_t side;
    char piece;
};

const corner_sample corner_samples[] = {
    {0, {1, 1, 1}, SIDE_FRONT, 'C'}, {0, {5, 5, 1}, SIDE_RIGHT, 'A'}, {0, {4, 4, 5}, SIDE_TOP, '7'},
    {1, {5, 3, 3}, SIDE_RIGHT, '3'}, {1, {2, 5, 2}, SIDE_BACK, 'A'},  {1, {1, 5, 1}, SIDE_BACK, 'H'},
    {1, {5, 1, 5}, SIDE_TOP, 'D'},   {2, {1, 5, 4}, SIDE_BACK, '9'},  {2, {1, 3, 2}, SIDE_LEFT, '2'},
    {2, {1, 2, 1}, SIDE_LEFT, 'C'},  {2, {3, 3, 5}, SIDE_TOP, '5'},   {3, {1, 4, 1}, SIDE_LEFT, 'C'},
    {3, {3, 1, 4}, SIDE_FRONT, '8'}, {3, {4, 1, 2}, SIDE_FRONT, '6'}, {3, {1, 5, 5}, SIDE_TOP, '9'},
};

// The colours of every drawing, each pinned to a known place of the window.
int check_colours(browser& b, const std::string& page, const solution_picture& solution,
                  const assembly_plan& plan) {
    std::vector<pin> pins = {{"cube", CUBE_BOX, 0, 0}, {"layers", LAYERS_BOX, 480, 0}};
    for (int32_t t = 0; t < VIEW_TURNS; ++t)
        pins.push_back({"corner-" + std::to_string(t), CORNER_BOX, t * 230.0, 780});
    for (int32_t k = 0; k < PIECE_COUNT; ++k) {
        pins.push_back(
            {"step-" + std::to_string(k + 1), STEP_BOX, (k % 6) * 165.0, 1080.0 + (k / 6) * 190.0});
    }
    std::string css;
    for (const pin& p : pins) {
        char rule[256];
        std::snprintf(rule, sizeof rule,
                      "#%s{position:fixed;left:%.0fpx;top:%.0fpx;width:%.0fpx;height:%.0fpx;max-width:none;"
                      "max-height:none;margin:0;z-index:5;background:#f6f4ef}",
                      p.id.c_str(), p.left, p.top, p.box.width, p.box.height);
        css += rule;
    }
    rgba_image image;
    if (screenshot(b, with_style(page, css), 1000, 1660, {"--hide-scrollbars"}, image) == 0) return 1;
    int failures = 0;
    std::string seen;
    const auto sample = [&](const char* what, const pin& p, screen_point at, rgb_colour want,
                            const std::string& name) {
        const screen_point s = on_screen(p, at);
        const auto x = static_cast<int32_t>(std::lround(s.x));
        const auto y = static_cast<int32_t>(std::lround(s.y));
        const bool ok = pixel_matches(image, x, y, want, seen);
        std::printf("%-9s %-28s at (%4d,%4d): %s %s\n", p.id.c_str(), name.c_str(), x, y, what,
                    ok ? "ok" : ("shows " + seen + ", not " + colour_hex(want)).c_str());
        if (!ok) ++failures;
    };
    if (!pixel_matches(image, 995, 8, PAGE_BACKGROUND, seen)) {
        std::fprintf(stderr, "page background at (995,8) is %s, expected #f6f4ef\n", seen.c_str());
        ++failures;
    }
    char name[64];
    for (const sample_case& s : samples) {
        const bool cube = std::string(s.view) == "cube";
        const iso_frame frame = cube ? assembled_frame() : layer_frame(s.cell.z);
        std::snprintf(name, sizeof name, "cell (%d,%d,%d) face %d", s.cell.x, s.cell.y, s.cell.z, s.face);
        sample(("piece " + std::string(1, s.piece)).c_str(), pins[cube ? 0 : 1],
               sample_point(cell_face(frame, s.cell, s.face)), face_colour(piece_from_char(s.piece), s.face),
               name);
    }
    for (const corner_sample& s : corner_samples) {
        int32_t face = 0;
        while (face < FACE_KINDS && board_side(face, s.turn) != s.side) ++face;
        if (face == FACE_KINDS) {
            std::fprintf(stderr, "corner view %d does not show side %s\n", s.turn,
                         side_names[static_cast<size_t>(s.side)]);
            ++failures;
            continue;
        }
        const face_outline f = cell_face(corner_view_frame(), view_from_board(s.cell, s.turn), face);
        std::snprintf(name, sizeof name, "cell (%d,%d,%d) %s", s.cell.x, s.cell.y, s.cell.z,
                      side_names[static_cast<size_t>(s.side)]);
        sample(("piece " + std::string(1, s.piece)).c_str(), pins[2 + static_cast<size_t>(s.turn)],
               sample_point(f), face_colour(piece_from_char(s.piece), face), name);
    }
    std::array<int32_t, PIECE_COUNT> placed_at{};
    for (int32_t k = 0; k < PIECE_COUNT; ++k)
        placed_at[static_cast<size_t>(plan.steps[static_cast<size_t>(k)].piece)] = k + 1;
    for (int32_t k = 1; k <= PIECE_COUNT; ++k) {
        const pin& p = pins[5 + static_cast<size_t>(k)];
        const piece_place& newest = plan.steps[static_cast<size_t>(k - 1)];
        const step_sample fresh = visible_face(solution.cells, placed_at, k, {newest.piece}, {});
        if (!fresh.found) {
            std::fprintf(stderr, "step %d: the newest piece '%c' shows nowhere\n", k,
                         picture_char(newest.piece));
            ++failures;
        } else {
            std::snprintf(name, sizeof name, "new '%c' cell (%d,%d,%d) face %d", picture_char(newest.piece),
                          fresh.cell.x, fresh.cell.y, fresh.cell.z, fresh.face);
            sample("in its colour", p, fresh.at, face_colour(newest.piece, fresh.face), name);
        }
        if (k == 1) continue;
        std::vector<int32_t> earlier;
        for (int32_t j = 0; j < k - 1; ++j) earlier.push_back(plan.steps[static_cast<size_t>(j)].piece);
        const step_sample old = visible_face(solution.cells, placed_at, k, earlier,
                                             box_outline(step_frame(), newest.low, newest.high));
        if (!old.found) {
            std::fprintf(stderr, "step %d: no earlier piece shows\n", k);
            ++failures;
            continue;
        }
        const int32_t piece = solution.cells[static_cast<size_t>(cell_index(old.cell))];
        std::snprintf(name, sizeof name, "old '%c' cell (%d,%d,%d) face %d", picture_char(piece), old.cell.x,
                      old.cell.y, old.cell.z, old.face);
        sample("dimmed", p, old.at, dimmed_face_colour(piece, old.face), name);
    }
    return failures;
}

bool same_pixels(const rgba_image& a, const rgba_image& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Whether the page scrolls sideways in a window `width` pixels wide: the
// window then shows a horizontal scroll bar, which the same page with
// sideways overflow cut off does not.
int32_t scrolls_sideways(browser& b, const std::string& page, int32_t width, int32_t& result) {
    rgba_image as_is;
    rgba_image clipped;
    if (screenshot(b, page, width, 700, {}, as_is) == 0 ||
        screenshot(b, with_style(page, "html{overflow-x:hidden}"), width, 700, {}, clipped) == 0) {
        return 0;
    }
    result = same_pixels(as_is, clipped) ? 0 : 1;
    return 1;
}

int check_width(browser& b, const std::string& page) {
    int failures = 0;
    // First that the check sees a page too wide for the window at all.
    int32_t wide = 0;
    if (scrolls_sideways(b, with_style(page, "body{min-width:1200px}"), 1024, wide) == 0) return 1;
    if (wide == 0) {
        std::fprintf(stderr,
                     "a page 1200 pixels wide shows no sideways scroll bar: the width check sees nothing\n");
        return 1;
    }
    for (const int32_t width : {1024, 390}) {
        int32_t scrolls = 0;
        if (scrolls_sideways(b, page, width, scrolls) == 0) return failures + 1;
        std::printf("page in a %d-pixel window: %s\n", width,
                    scrolls == 0 ? "no sideways scroll, ok" : "scrolls sideways");
        if (scrolls != 0) ++failures;
    }
    return failures;
}

struct pdf_word {
    int32_t page;
    double x_min;
    double y_min;
    double x_max;
    double y_max;
    std::string text;
};

std::string xml_unescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::string(from).size(), to);
        }
    }
    return text;
}

// The words of pdftotext's -bbox output, page by page from 1, in its reading order.
std::vector<pdf_word> read_words(const std::string& bbox, int32_t& pages) {
    std::vector<pdf_word> words;
    pages = 0;
    size_t at = 0;
    while ((at = bbox.find('<', at)) != std::string::npos) {
        if (bbox.compare(at, 6, "<page ") == 0) {
            ++pages;
        } else if (bbox.compare(at, 6, "<word ") == 0) {
            pdf_word w{pages, 0, 0, 0, 0, ""};
            const size_t close = bbox.find('>', at);
            const size_t end = bbox.find("</word>", close);
            if (close == std::string::npos || end == std::string::npos) break;
            if (std::sscanf(bbox.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                            &w.x_min, &w.y_min, &w.x_max, &w.y_max) == 4) {
                w.text = xml_unescape(bbox.substr(close + 1, end - close - 1));
                words.push_back(w);
            }
            at = end;
        }
        ++at;
    }
    return words;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(' ', start);
        if (end != start) out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Printed on `paper`, each step whole on one page: its number at the top of
// its drawing, the drawing (at least `drawing_pt` high), and below it its
// whole caption (step k's is captions[k - 1]), all on the same page. With
// `need_break`, the steps must take more than one page, so that the check
// has seen a page break among them.
int check_print_steps(browser& b, const std::string& page, const std::string& pdftotext, const char* paper,
                      const std::vector<std::string>& step_captions, double drawing_pt, bool need_break) {
    const std::string pdf = b.dir + "/print-" + paper + ".pdf";
    if (run_page(b, with_style(page, std::string("@page{size:") + paper + "}"),
                 {"--no-pdf-header-footer", "--print-to-pdf=" + pdf}, pdf) == 0) {
        return 1;
    }
    const std::string bbox = b.dir + "/print-" + paper + ".html";
    const program_result r = run_program(pdftotext, {"-bbox", pdf, bbox});
    if (r.status != 0) {
        std::fprintf(stderr, "pdftotext failed on %s: %s\n", pdf.c_str(), r.err.c_str());
        return 1;
    }
    int32_t pages = 0;
    const std::vector<pdf_word> words = read_words(read_text_file(bbox), pages);
    int failures = 0;
    std::vector<int32_t> step_pages;
    for (int32_t k = 1; k <= static_cast<int32_t>(step_captions.size()); ++k) {
        const std::string number = std::to_string(k);
        const std::vector<std::string> caption = split_words(step_captions[static_cast<size_t>(k - 1)]);
        // Where the caption starts, and that all of it follows on that page.
        std::vector<size_t> starts;
        for (size_t i = 0; i + caption.size() <= words.size(); ++i) {
            bool match = true;
            for (size_t j = 0; match && j < caption.size(); ++j) {
                match = words[i + j].text == caption[j] && words[i + j].page == words[i].page;
            }
            if (match) starts.push_back(i);
        }
        if (starts.size() != 1) {
            std::fprintf(stderr, "%s: the whole caption of step %d is on %zu pages, not on one\n", paper, k,
                         starts.size());
            ++failures;
            continue;
        }
        const pdf_word& first = words[starts[0]];
        // The nearest word above the caption in its column must be the step's
        // number at the top of its drawing, on the same page and a drawing's
        // height above; the names on the drawing are part of it: one letter,
        // or a letter and the copy's number ("L12"), which the PDF may give in
        // pieces ("L1" and "2"), so that a number other than the step's is
        // taken for such a piece.
        const pdf_word* above = nullptr;
        for (const pdf_word& w : words) {
            if (w.page != first.page || w.y_max > first.y_min || w.x_max < first.x_min ||
                w.x_min > first.x_min + 100.0) {
                continue;
            }
            const bool digits = w.text.find_first_not_of("0123456789") == std::string::npos;
            const bool copy_name = !digits && w.text.find_first_not_of("0123456789", 1) == std::string::npos;
            if (copy_name || (digits && w.text != number)) continue;
            if (above == nullptr || w.y_max > above->y_max) above = &w;
        }
        const bool whole =
            above != nullptr && above->text == number && first.y_min - above->y_max > drawing_pt;
        std::printf("%-6s step %2d on page %d: %s%s%s\n", paper, k, first.page,
                    whole ? "number, drawing and caption together, ok" : "drawing not with its caption",
                    whole ? "" : ", the nearest word above it: ",
                    whole              ? ""
                    : above == nullptr ? "none"
                                       : above->text.c_str());
        if (!whole) ++failures;
        step_pages.push_back(first.page);
    }
    if (step_pages.empty()) return failures + 1;
    if (need_break && failures == 0 && step_pages.front() == step_pages.back()) {
        std::fprintf(stderr, "%s: all steps on page %d, no break between steps to check\n", paper,
                     step_pages.front());
        ++failures;
    }
    return failures;
}

int check_print(browser& b, const std::string& page, const std::string& pdftotext, const char* paper,
                const assembly_plan& plan) {
    std::vector<std::string> captions;
    for (int32_t k = 1; k <= PIECE_COUNT; ++k) {
        const piece_place& place = plan.steps[static_cast<size_t>(k - 1)];
        captions.push_back("Step " + std::to_string(k) + " of 17: piece " + picture_char(place.piece) + ", " +
                           step_instructions(place));
    }
    return check_print_steps(b, page, pdftotext, paper, captions, 90.0, true);
}

// The text of every step's caption of a page, its tags dropped.
std::vector<std::string> page_step_captions(const std::string& page) {
    std::vector<std::string> captions;
    for (size_t at = page.find("<li class=\"step\""); at != std::string::npos;
         at = page.find("<li class=\"step\"", at + 1)) {
        const size_t open = page.find("<figcaption>", at);
        const size_t close = page.find("</figcaption>", open);
        std::string text;
        bool in_tag = false;
        for (size_t i = open; i < close; ++i) {
            if (page[i] == '<') in_tag = true;
            if (!in_tag) text += page[i];
            if (page[i] == '>') in_tag = false;
        }
        captions.push_back(xml_unescape(text));
    }
    return captions;
}

// Where a face of the assembled box of a puzzle page is drawn, in the
// drawing's units: a point well inside it, clear of its label and edges,
// read off the polygon the page draws for it.
bool puzzle_face_point(const std::string& page, const std::string& cell, const char* side, screen_point& p) {
    const std::string key = "data-view=\"box\" data-cell=\"" + cell + "\" data-side=\"" + side + "\"";
    const size_t at = page.find(key);
    if (at == std::string::npos) return false;
    const size_t points = page.find("points=\"", at);
    std::array<screen_point, 4> c{};
    if (std::sscanf(page.c_str() + points + 8, "%lf,%lf %lf,%lf %lf,%lf %lf,%lf", &c[0].x, &c[0].y, &c[1].x,
                    &c[1].y, &c[2].x, &c[2].y, &c[3].x, &c[3].y) != 8) {
        return false;
    }
    const screen_point centre = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    p = {centre.x + 0.55 * (c[0].x - centre.x), centre.y + 0.55 * (c[0].y - centre.y)};
    return true;
}

struct puzzle_page_case {
    const char* name;
    fixture_filling filling;
};

// The assembled box of a puzzle page, pinned to the window's top left at one
// pixel per unit: every outside face (top layer, front and right sides) in
// the colour of the piece the fixture puts there.
int check_puzzle_colours(browser& b, const puzzle_page_case& c, const std::string& page,
                         const puzzle_header& header, const puzzle_solution& solution) {
    const std::vector<rgb_colour> colours = copy_colours(header, solution);
    const cube_pos size = c.filling.size;
    rgba_image image;
    const std::string pinned =
        with_style(page,
                   "body>*:not(.overview),.overview>*:not(:first-child),figcaption{display:none}"
                   "body{margin:0;padding:0}#box{position:absolute;left:0;top:0;width:auto;max-width:none}");
    if (screenshot(b, pinned, 1600, 1400, {"--hide-scrollbars"}, image) == 0) return 1;
    int failures = 0;
    int32_t sampled = 0;
    for (int32_t z = 0; z < size.z; ++z) {
        for (int32_t y = 0; y < size.y; ++y) {
            for (int32_t x = 0; x < size.x; ++x) {
                const std::string layer = c.filling.layers[static_cast<size_t>(z)];
                const char copy = layer[static_cast<size_t>((size.y - 1 - y) * size.x + x)];
                if (copy == '.') continue;
                char piece = 0;
                for (const fixture_copy& fc : c.filling.copies) {
                    if (fc.copy == copy) piece = fc.piece;
                }
                const int32_t drawn_copy =
                    solution.copy_at.at(static_cast<size_t>(x + size.x * (y + size.y * z)));
                const std::string cell =
                    std::to_string(x + 1) + "," + std::to_string(y + 1) + "," + std::to_string(z + 1);
                // A flat box is drawn as a map from above: its cells' tops alone.
                const bool flat = size.z == 1;
                const std::array<std::pair<const char*, bool>, 3> faces = {
                    {{"top", z == size.z - 1},
                     {"front", y == 0 && !flat},
                     {"right", x == size.x - 1 && !flat}}};
                for (size_t f = 0; f < faces.size(); ++f) {
                    if (!faces[f].second) continue;
                    screen_point p{};
                    if (!puzzle_face_point(page, cell, faces[f].first, p)) {
                        std::fprintf(stderr, "%s: no %s face drawn for cell %s\n", c.name, faces[f].first,
                                     cell.c_str());
                        ++failures;
                        continue;
                    }
                    std::string seen;
                    const rgb_colour want =
                        shaded(colours.at(static_cast<size_t>(drawn_copy)), static_cast<int32_t>(f));
                    if (!pixel_matches(image, static_cast<int32_t>(std::lround(p.x)),
                                       static_cast<int32_t>(std::lround(p.y)), want, seen)) {
                        std::fprintf(stderr, "%s: %s face of cell %s is %s, not piece %c's %s\n", c.name,
                                     faces[f].first, cell.c_str(), seen.c_str(), piece,
                                     colour_hex(want).c_str());
                        ++failures;
                    }
                    ++sampled;
                }
            }
        }
    }
    std::printf("%s: %d outside faces of the assembled box sampled, %s\n", c.name, sampled,
                failures == 0 ? "each in its piece's colour, ok" : "some in the wrong colour");
    return failures;
}

// In a 390-pixel window the first step's drawing fills its column (two to a
// row) instead of keeping a small natural width beside empty space: its
// background made magenta, the widest magenta run of the screenshot.
int check_narrow_steps(browser& b, const std::string& page, const char* name) {
    rgba_image image;
    const std::string pinned =
        with_style(page,
                   "body>*:not(.steps),.steps>h2,.steps>p,figcaption,.step:not(:first-child)"
                   "{display:none}#step-1{background:#ff00ff}");
    if (screenshot(b, pinned, 390, 600, {"--hide-scrollbars"}, image) == 0) return 1;
    int32_t widest = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        int32_t run = 0;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            run = p[0] > 240 && p[1] < 16 && p[2] > 240 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    // 350 pixels inside the body's padding, two columns and a gap of 20.
    constexpr int32_t LEAST = 150;
    std::printf("%s: the first step's drawing %d pixels wide in a 390-pixel window, %s\n", name, widest,
                widest >= LEAST ? "ok" : "too narrow");
    return widest >= LEAST ? 0 : 1;
}

int check_puzzle_pages(browser& b, const std::string& pdftotext) {
    const puzzle_page_case cases[] = {
        {"flat 4x3x1 box", flat_filling()},
        {"4x4x4 cube", cube_filling()},
        {"shaped 3x3x2 box", shaped_filling()},
    };
    int failures = 0;
    for (const puzzle_page_case& c : cases) {
        solutions_file_view file;
        read_error error;
        if (!parse_solutions_text(puzzle_record({c.filling}), file, error)) {
            std::fprintf(stderr, "%s: %s\n", c.name, format_read_error("record", error).c_str());
            ++failures;
            continue;
        }
        const std::string page = render_puzzle_page(file.puzzle_solutions.at(0), file.runs.at(0).puzzle,
                                                    {"PellatroSolutions.txt", 1}, "pellatro-index.html");
        std::printf("%s:\n", c.name);
        failures += check_puzzle_colours(b, c, page, file.runs.at(0).puzzle, file.puzzle_solutions.at(0));
        failures += check_width(b, page);
        failures += check_narrow_steps(b, page, c.name);
        const std::vector<std::string> captions = page_step_captions(page);
        if (captions.size() != file.puzzle_solutions.at(0).copies.size()) {
            std::fprintf(stderr, "%s: %zu step captions for %zu pieces\n", c.name, captions.size(),
                         file.puzzle_solutions.at(0).copies.size());
            ++failures;
        }
        for (const char* paper : {"A4", "letter"}) {
            failures += check_print_steps(b, page, pdftotext, paper, captions, 20.0, false);
        }
    }
    return failures;
}

}  // namespace

int main() {
    browser b;
    b.chromium = find_chromium();
    if (b.chromium.empty()) {
        std::printf("browser check skipped: no chromium on PATH (.ci/ensure_packages.sh installs it)\n");
        return EXIT_SKIP;
    }
    const std::string pdftotext = find_on_path({"pdftotext"});
    if (pdftotext.empty()) {
        std::printf(
            "browser check skipped: no pdftotext on PATH (.ci/ensure_packages.sh installs "
            "poppler-utils)\n");
        return EXIT_SKIP;
    }
    solutions_file_view file;
    read_error error;
    if (parse_solutions_text(run_text({example_picture()}), file, error) == 0) {
        std::fprintf(stderr, "%s\n", format_read_error("example", error).c_str());
        return 1;
    }
    const solution_picture& solution = file.solutions[0];
    assembly_plan plan{};
    int32_t stuck = 0;
    if (!plan_assembly(solution.cells, plan, stuck)) {
        std::fprintf(stderr, "the example filling has no building order (stuck at step %d)\n", stuck);
        return 1;
    }
    const std::string page = render_solution_page(solution, {"PellatroSolutions.txt", 1});
    b.dir = make_temp_dir("pellatro-view-browser");
    int failures = check_colours(b, page, solution, plan);
    failures += check_width(b, page);
    for (const char* paper : {"A4", "letter"}) failures += check_print(b, page, pdftotext, paper, plan);
    failures += check_puzzle_pages(b, pdftotext);
    if (failures != 0) {
        std::fprintf(stderr, "browser check failed: %d faults; pages, screenshots and printouts kept in %s\n",
                     failures, b.dir.c_str());
        return 1;
    }
    remove_tree(b.dir);
    std::printf("browser check passed: colours, width and printed pages as they should be\n");
    return 0;
}
