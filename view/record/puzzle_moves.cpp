#include "view/record/puzzle_moves.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view COMES_APART = "Comes apart, level ";
constexpr std::string_view LOCKED = "Does not come apart";
constexpr std::string_view NOT_ANALYSED = "Not analysed: ";
constexpr std::string_view MOVES = "Moves";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whole numbers of at most 9 digits joined by single dots.
bool good_level(std::string_view level) {
    size_t digits = 0;
    for (const char c : level) {
        if (is_digit(c)) {
            if (++digits > 9) return false;
        } else if (c != '.' || digits == 0) {
            return false;
        } else {
            digits = 0;
        }
    }
    return digits > 0;
}

// Decimal digits from `at`, at most 9: the number, or -1.
int32_t read_number(std::string_view text, size_t& at) {
    int32_t value = 0;
    size_t n = 0;
    for (; at < text.size() && is_digit(text[at]); ++at, ++n) {
        if (n == 9) return -1;
        value = value * 10 + (text[at] - '0');
    }
    return n == 0 ? -1 : value;
}

// One move word: "2,3-z2", "1+x*".
bool read_move(std::string_view word, int32_t copies, recorded_move& move) {
    size_t at = 0;
    for (;;) {
        const int32_t copy = read_number(word, at);
        if (copy < 1 || copy > copies) return false;
        move.copies.push_back(copy - 1);
        if (at < word.size() && word[at] == ',') {
            ++at;
            continue;
        }
        break;
    }
    std::sort(move.copies.begin(), move.copies.end());
    if (std::adjacent_find(move.copies.begin(), move.copies.end()) != move.copies.end()) return false;
    if (at + 2 > word.size() || (word[at] != '+' && word[at] != '-')) return false;
    move.sign = word[at] == '+' ? 1 : -1;
    if (word[at + 1] < 'x' || word[at + 1] > 'z') return false;
    move.axis = word[at + 1] - 'x';
    at += 2;
    if (at + 1 == word.size() && word[at] == '*') {
        move.removal = true;
        return true;
    }
    move.distance = read_number(word, at);
    return move.distance >= 1 && at == word.size();
}

// "<before>Solution N<after>".
read_error fault(int64_t line, const char* before, const puzzle_solution& s, const char* after) {
    return {line, std::string(before) + "Solution " + std::to_string(s.solution_number) + after};
}

}  // namespace

bool read_puzzle_disassembly(line_source& source, puzzle_solution& s, read_error& error) {
    s.apart = apart_verdict::not_asked;
    s.level.clear();
    s.moves.clear();
    std::string_view line;
    const line_status got = next_line(source, line);
    if (got == line_status::fault) {
        error = {source.fault_line, source.fault};
        return false;
    }
    if (got != line_status::line) return true;
    if (line == LOCKED) {
        s.apart = apart_verdict::locked;
        return true;
    }
    if (line.substr(0, NOT_ANALYSED.size()) == NOT_ANALYSED) {
        s.apart = apart_verdict::not_analysed;
        return true;
    }
    if (line.substr(0, COMES_APART.size()) != COMES_APART) {
        unread_line(source);
        return true;
    }
    const std::string_view level = line.substr(COMES_APART.size());
    if (!good_level(level)) {
        error = fault(source.line_number, "malformed level of ", s, ": expected numbers joined by dots");
        return false;
    }
    s.apart = apart_verdict::comes_apart;
    s.level = std::string(level);
    if (next_line(source, line) != line_status::line || line.substr(0, MOVES.size()) != MOVES) {
        error = fault(source.line_number, "", s, " comes apart but has no \"Moves\" line");
        return false;
    }
    const auto copies = static_cast<int32_t>(s.copies.size());
    std::string_view rest = line.substr(MOVES.size());
    while (!rest.empty()) {
        if (rest[0] != ' ' || rest.size() < 2) {
            error = fault(source.line_number, "malformed \"Moves\" line of ", s, "");
            return false;
        }
        rest.remove_prefix(1);
        const size_t end = std::min(rest.find(' '), rest.size());
        recorded_move move;
        if (!read_move(rest.substr(0, end), copies, move)) {
            error = fault(source.line_number, "malformed move in the \"Moves\" line of ", s,
                          ": expected copies, a direction and a distance, such as 2,3-z2 or 1+x*");
            return false;
        }
        s.moves.push_back(std::move(move));
        rest.remove_prefix(end);
    }
    return true;
}
