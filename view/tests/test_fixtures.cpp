/*
 * Builds solutions-file texts for the tests by wrapping made-up pictures in the opening and
 * closing lines of a real run record, so that a test supplies only the five picture lines per
 * solution. The record is read from the test data on first use, cut once into its prelude and
 * summary, and shared from then on by the functions that write or count lines. The picture helpers
 * work on their own copy and return it, so changes can be chained.
 */
#include "view/tests/test_fixtures.h"

#include <cstdio>
#include <stdexcept>

#include "view/tests/run_program.h"

namespace {

// A final newline ends the last line and adds no empty one: "a\nb\n" and "a\nb" both give two
// lines, and an empty text gives none.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a further newline `end` is npos, and the huge length that results makes substr
        // take the rest of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

struct record_parts {
    std::vector<std::string> prelude;
    std::vector<std::string> summary;
};

const record_parts& real_record() {
    // If the check throws, the static stays unset and the next call tries again.
    static const record_parts parts = [] {
        const std::vector<std::string> lines = split_lines(read_test_file("one-run.txt"));
        // Prelude, "Solution 1", five picture lines, then the summary.
        if (lines.size() < PRELUDE_LINES + 6 || lines[PRELUDE_LINES] != "Solution 1") {
            throw std::runtime_error("one-run.txt is not the expected run record");
        }
        record_parts p;
        p.prelude.assign(lines.begin(), lines.begin() + PRELUDE_LINES);
        // The header is at index 39 and the picture at 40 to 44, so the summary starts at index
        // 45.
        p.summary.assign(lines.begin() + PRELUDE_LINES + 6, lines.end());
        return p;
    }();
    return parts;
}

}  // namespace

picture_lines example_picture() {
    return {
        " 9 4 4 7 7    9 4 4 3 3    9 4 4 3 3    9 A A A A    H A A A A  ",
        " 9 4 4 7 7    9 4 4 3 3    9 4 4 3 3    9 G 1 1 1    C C 1 1 1  ",
        " 5 5 5 7 7    5 5 5 3 3    2 2 F 3 3    2 2 1 1 1    C C 1 1 1  ",
        " 5 5 5 7 7    5 5 5 E B    2 2 6 6 B    2 2 6 6 B    C C 6 6 B  ",
        " 8 8 8 8 D    8 8 8 8 B    2 2 6 6 B    2 2 6 6 B    C C 6 6 B  ",
    };
}

std::string run_text(const std::vector<picture_lines>& pictures) {
    std::string text;
    for (const std::string& line : real_record().prelude) text += line + "\n";
    int32_t k = 0;
    for (const picture_lines& picture : pictures) {
        text += "Solution " + std::to_string(++k) + "\n";
        for (const std::string& line : picture) text += line + "\n";
    }
    for (const std::string& line : real_record().summary) text += line + "\n";
    return text;
}

int32_t run_line_count(int32_t solutions) {
    return PRELUDE_LINES + 6 * solutions + static_cast<int32_t>(real_record().summary.size());
}

picture_lines with_cell(picture_lines lines, int32_t x, int32_t y, int32_t z, char c) {
    lines[static_cast<size_t>(5 - y)][static_cast<size_t>(cell_column(x, z))] = c;
    return lines;
}

picture_lines with_pieces_swapped(picture_lines lines, char a, char b) {
    for (std::string& line : lines) {
        for (char& c : line) {
            if (c == a) {
                // One pass with both tests exchanges the letters; two replacements in turn would
                // merge the pieces.
                c = b;
            } else if (c == b) {
                c = a;
            }
        }
    }
    return lines;
}

std::string test_data_path(const std::string& name) { return std::string(VIEW_TEST_DATA) + "/" + name; }

std::string read_test_file(const std::string& name) {
    const std::string path = test_data_path(name);
    std::string text = read_text_file(path);
    // An empty file counts as unreadable too.
    if (text.empty()) throw std::runtime_error("cannot open " + path);
    return text;
}

std::string run_prelude_text() {
    std::string text;
    for (const std::string& line : real_record().prelude) text += line + "\n";
    return text;
}
