// Renders the example page in headless Chromium and checks the screenshot:
// known cells must show their piece's colour where the page draws them.
// Exit 0 passed, 1 failed, 77 skipped (no chromium to run).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "view/page_layout.h"
#include "view/page_render.h"
#include "view/page_writer.h"
#include "view/piece_colours.h"
#include "view/piece_shapes.h"
#include "view/solutions_reader.h"
#include "view/tests/png_read.h"
#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

constexpr int EXIT_SKIP = 77;
constexpr int BROWSER_TIMEOUT_S = 90;

// PELLATRO_CHROMIUM names the browser; otherwise the first chromium on PATH.
std::string find_chromium() {
    const char* setting = std::getenv("PELLATRO_CHROMIUM");
    if (setting != nullptr && *setting != '\0') return access(setting, X_OK) == 0 ? setting : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// Runs the browser with a time limit; its exit status, or -1.
int run_browser(const std::string& chromium, const std::vector<std::string>& args, const std::string& log) {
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

}  // namespace

int main() {
    const std::string chromium = find_chromium();
    if (chromium.empty()) {
        std::printf(
            "browser check skipped: no chromium on PATH (view/tests/ensure_chromium.sh installs it)\n");
        return EXIT_SKIP;
    }
    solutions_file_view file;
    read_error error;
    if (parse_solutions_text(run_text({example_picture()}), file, error) == 0) {
        std::fprintf(stderr, "%s\n", format_read_error("example", error).c_str());
        return 1;
    }
    const std::string dir = make_temp_dir("pellatro-view-browser");
    const std::string page = dir + "/page.html";
    const std::string shot = dir + "/shot.png";
    std::string write_error;
    if (write_file_atomically(page, render_solution_page(file.solutions[0], {"PellatroSolutions.txt", 1}),
                              write_error) == 0) {
        std::fprintf(stderr, "%s\n", write_error.c_str());
        return 1;
    }
    mkdir((dir + "/profile").c_str(), 0700);
    std::vector<std::string> args = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + dir + "/profile",
        "--hide-scrollbars",
        "--force-device-scale-factor=1",
        "--force-color-profile=srgb",
        "--window-size=" + std::to_string(PAGE_WIDTH) + "," + std::to_string(PAGE_HEIGHT),
        "--screenshot=" + shot};
    // Chromium refuses to start as root with its sandbox; users are not root.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("file://" + page);
    const int status = run_browser(chromium, args, dir + "/chromium.log");
    rgba_image image;
    std::string png_error;
    if (status != 0 || read_png(shot, image, png_error) == 0) {
        std::fprintf(stderr, "chromium exited with %d; %s\n--- chromium log ---\n%s\n", status,
                     png_error.c_str(), read_text_file(dir + "/chromium.log").c_str());
        remove_tree(dir);
        return 1;
    }
    int failures = 0;
    std::string seen;
    const rgb_colour background = {0xf6, 0xf4, 0xef};
    if (!pixel_matches(image, 8, 8, background, seen)) {
        std::fprintf(stderr, "page background at (8,8) is %s, expected #f6f4ef\n", seen.c_str());
        ++failures;
    }
    for (const sample_case& s : samples) {
        const int32_t piece = piece_from_char(s.piece);
        const iso_frame frame = std::string(s.view) == "cube" ? assembled_frame() : layer_frame(s.cell.z);
        const screen_point at = sample_point(cell_face(frame, s.cell, s.face));
        const rgb_colour want = face_colour(piece, s.face);
        const auto x = static_cast<int32_t>(std::lround(at.x));
        const auto y = static_cast<int32_t>(std::lround(at.y));
        const bool ok = pixel_matches(image, x, y, want, seen);
        std::printf("%-6s cell (%d,%d,%d) face %d at (%d,%d): piece '%c' %s\n", s.view, s.cell.x, s.cell.y,
                    s.cell.z, s.face, x, y, s.piece, ok ? "ok" : ("shows " + seen).c_str());
        if (!ok) ++failures;
    }
    if (failures != 0) {
        std::fprintf(stderr, "browser check failed; screenshot kept at %s\n", shot.c_str());
        return 1;
    }
    remove_tree(dir);
    std::printf("browser check passed: every sampled cell shows its piece colour\n");
    return 0;
}
