// The pages of puzzles on the grids other than cubes in headless Chromium:
//  - the assembled box drawn in the browser as the page says: every face
//    (or ball) that no later one covers shows its own colour where it is
//    sampled, inside the drawing's box (no face lost to a bad number or the
//    viewBox);
//  - no sideways scroll bar in a 1024-pixel and a 390-pixel window (having
//    first seen one for a page made too wide).
// Exit 0 passed, 1 failed, 77 skipped (no chromium to run).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "view/output/puzzle_page.h"
#include "view/record/solutions_reader.h"
#include "view/tests/grid_fixtures.h"
#include "view/tests/png_read.h"
#include "view/tests/run_program.h"

namespace {

constexpr int EXIT_SKIP = 77;

struct browser {
    std::string chromium;
    std::string dir;
    int32_t runs = 0;
};

std::string with_style(const std::string& page, const std::string& css) {
    std::string out = page;
    const size_t at = out.find("</head>");
    if (at != std::string::npos) out.insert(at, "<style>" + css + "</style>\n");
    return out;
}

// A screenshot of `html` in a window of the given size: 1 done, 0 failed.
int32_t screenshot(browser& b, const std::string& html, int32_t width, int32_t height, rgba_image& image) {
    const std::string n = std::to_string(++b.runs);
    const std::string page = b.dir + "/page-" + n + ".html";
    const std::string shot = b.dir + "/shot-" + n + ".png";
    write_text_file(page, html);
    std::vector<std::string> args = {"120",
                                     b.chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + b.dir + "/profile-" + n,
                                     "--force-device-scale-factor=1",
                                     "--force-color-profile=srgb",
                                     "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                     "--screenshot=" + shot};
    // Chromium refuses to start as root with its sandbox; users are not root.
    if (run_program("/usr/bin/id", {"-u"}).out == "0\n") args.push_back("--no-sandbox");
    args.push_back("file://" + page);
    const program_result r = run_program("/usr/bin/timeout", args);
    std::string error;
    if (r.status != 0 || read_png(shot, image, error) == 0) {
        std::fprintf(stderr, "chromium exited with %d, no screenshot: %s\n%s\n", r.status, error.c_str(),
                     r.err.c_str());
        return 0;
    }
    return 1;
}

struct flat_point {
    double x;
    double y;
};

// A face of the box drawing as the page writes it: a polygon or a ball.
struct drawn_shape {
    std::vector<flat_point> corners;  // a polygon's; empty for a ball
    flat_point centre{};
    double radius = 0;
    unsigned r = 0, g = 0, b = 0;
};

// The faces of the box drawing, in the order drawn (the nearest last).
std::vector<drawn_shape> box_shapes(const std::string& page) {
    std::vector<drawn_shape> out;
    const size_t start = page.find("<svg id=\"box\"");
    const size_t end = page.find("</svg>", start);
    for (size_t at = page.find("<g class=\"face\"", start); at < end;
         at = page.find("<g class=\"face\"", at + 1)) {
        drawn_shape s;
        const size_t polygon = page.find("<polygon points=\"", at);
        const size_t circle = page.find("<circle cx=\"", at);
        const size_t close = page.find("</g>", at);
        const char* fill = nullptr;
        if (polygon < close) {
            const size_t q = page.find('"', polygon + 17);
            const std::string points = page.substr(polygon + 17, q - polygon - 17);
            for (const char* p = points.c_str(); *p != 0;) {
                flat_point c{};
                int used = 0;
                if (std::sscanf(p, "%lf,%lf%n", &c.x, &c.y, &used) != 2) break;
                s.corners.push_back(c);
                p += used;
                while (*p == ' ') ++p;
            }
            fill = page.c_str() + page.find("fill=\"#", q) + 7;
        } else if (circle < close) {
            std::sscanf(page.c_str() + circle, "<circle cx=\"%lf\" cy=\"%lf\" r=\"%lf\"", &s.centre.x,
                        &s.centre.y, &s.radius);
            fill = page.c_str() + page.find("fill=\"#", circle) + 7;
        } else {
            continue;
        }
        std::sscanf(fill, "%2x%2x%2x", &s.r, &s.g, &s.b);
        out.push_back(s);
    }
    return out;
}

bool inside(const drawn_shape& s, const flat_point& p, double margin) {
    if (s.corners.empty()) return std::hypot(p.x - s.centre.x, p.y - s.centre.y) < s.radius + margin;
    // Within `margin` of the polygon or inside it.
    bool in = false;
    const size_t n = s.corners.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const flat_point& a = s.corners[i];
        const flat_point& b = s.corners[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        if (std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) < margin) return true;
    }
    return in;
}

// The box drawing pinned to the window's top left at one pixel a unit, its
// names hidden: every face sampled where no later face comes near.
int check_box_colours(browser& b, const std::string& name, const std::string& page) {
    const std::vector<drawn_shape> shapes = box_shapes(page);
    rgba_image image;
    const std::string pinned =
        with_style(page,
                   "body>*:not(.overview),.overview>*:not(:first-child),figcaption,svg text{display:none}"
                   "body{margin:0;padding:0}#box{position:absolute;left:0;top:0;width:auto;max-width:none}");
    if (shapes.empty() || screenshot(b, pinned, 1600, 1400, image) == 0) {
        std::fprintf(stderr, "%s: no faces drawn, or no screenshot\n", name.c_str());
        return 1;
    }
    constexpr double CLEAR = 3.0;  // pixels from any edge, so that no line touches the sample
    int32_t sampled = 0;
    int failures = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const drawn_shape& s = shapes[i];
        flat_point p{};
        if (s.corners.empty()) {
            // Below and right of the centre, clear of the ball's lighter patch.
            p = {s.centre.x + 0.45 * s.radius, s.centre.y + 0.45 * s.radius};
        } else {
            for (const flat_point& c : s.corners) p = {p.x + c.x, p.y + c.y};
            p = {p.x / static_cast<double>(s.corners.size()), p.y / static_cast<double>(s.corners.size())};
            // The sample must lie well inside its own face.
            bool clear = true;
            for (size_t k = 0; k < s.corners.size() && clear; ++k) {
                drawn_shape edge;
                edge.corners = {s.corners[k], s.corners[(k + 1) % s.corners.size()]};
                clear = !inside(edge, p, CLEAR);
            }
            if (!clear) continue;
        }
        bool covered = false;
        for (size_t j = i + 1; j < shapes.size() && !covered; ++j) covered = inside(shapes[j], p, CLEAR);
        if (covered) continue;
        const auto x = static_cast<uint32_t>(std::lround(p.x));
        const auto y = static_cast<uint32_t>(std::lround(p.y));
        if (x >= image.width || y >= image.height) {
            std::fprintf(stderr, "%s: face %zu lies outside the screenshot\n", name.c_str(), i);
            ++failures;
            continue;
        }
        const uint8_t* px = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        ++sampled;
        if (std::abs(px[0] - static_cast<int>(s.r)) > 3 || std::abs(px[1] - static_cast<int>(s.g)) > 3 ||
            std::abs(px[2] - static_cast<int>(s.b)) > 3) {
            std::fprintf(stderr, "%s: face %zu at %u,%u is #%02x%02x%02x, not #%02x%02x%02x\n", name.c_str(),
                         i, x, y, px[0], px[1], px[2], s.r, s.g, s.b);
            ++failures;
        }
    }
    std::printf("%s: %d of %zu faces of the box sampled, %s\n", name.c_str(), sampled, shapes.size(),
                failures == 0 && sampled > 0 ? "each in its colour, ok" : "not as drawn");
    return failures + (sampled == 0 ? 1 : 0);
}

bool same_pixels(const rgba_image& a, const rgba_image& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// 1 when the page scrolls sideways in a window `width` wide (its screenshot
// differs from the same page with sideways overflow cut off), 0 when not, -1
// when no screenshot was made.
int32_t scrolls_sideways(browser& b, const std::string& page, int32_t width) {
    rgba_image as_is;
    rgba_image clipped;
    if (screenshot(b, page, width, 700, as_is) == 0 ||
        screenshot(b, with_style(page, "html{overflow-x:hidden}"), width, 700, clipped) == 0) {
        return -1;
    }
    return same_pixels(as_is, clipped) ? 0 : 1;
}

int check_width(browser& b, const std::string& name, const std::string& page) {
    if (scrolls_sideways(b, with_style(page, "body{min-width:1200px}"), 1024) != 1) {
        std::fprintf(stderr,
                     "%s: a page 1200 pixels wide shows no sideways scroll bar: the check sees nothing\n",
                     name.c_str());
        return 1;
    }
    int failures = 0;
    for (const int32_t width : {1024, 390}) {
        const int32_t scrolls = scrolls_sideways(b, page, width);
        std::printf("%s in a %d-pixel window: %s\n", name.c_str(), width,
                    scrolls == 0 ? "no sideways scroll, ok" : "scrolls sideways");
        if (scrolls != 0) ++failures;
    }
    return failures;
}

}  // namespace

int main() {
    browser b;
    const char* named = std::getenv("PELLATRO_CHROMIUM");
    b.chromium = named != nullptr ? named : "";
    if (b.chromium.empty()) {
        const program_result found =
            run_program("/bin/sh", {"-c", "command -v chromium || command -v chromium-browser"});
        if (found.status == 0) b.chromium = found.out.substr(0, found.out.find('\n'));
    }
    if (b.chromium.empty()) {
        std::printf("grid browser check skipped: no chromium on PATH (.ci/ensure_packages.sh installs it)\n");
        return EXIT_SKIP;
    }
    b.dir = make_temp_dir("pellatro-view-grid-browser");
    int failures = 0;
    for (const grid_filling& f :
         {prism_triangle_filling(), ball_pyramid_filling(), rhombic_pair_filling(), tetra_octa_filling()}) {
        solutions_file_view file;
        read_error error;
        if (!parse_solutions_text(grid_record(f), file, error)) {
            std::fprintf(stderr, "%s: %s\n", f.name.c_str(), format_read_error("record", error).c_str());
            ++failures;
            continue;
        }
        const std::string page = render_puzzle_page(file.puzzle_solutions.at(0), file.runs.at(0).puzzle,
                                                    {"PellatroSolutions.txt", 1}, "pellatro-index.html");
        failures += check_box_colours(b, f.name, page);
        failures += check_width(b, f.name, page);
    }
    if (failures == 0) remove_tree(b.dir);
    std::printf("%s\n", failures == 0 ? "grid browser check passed" : "grid browser check FAILED");
    return failures == 0 ? 0 : 1;
}
