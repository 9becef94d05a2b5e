#include "view/record/puzzle_moves.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
bool read_move(std::string_view word, int32_t copies, grid_kind grid, recorded_move& move) {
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
    // The directions of the grid: one step of each in stored positions.
    const std::string_view names = grid == grid_kind::prisms ? "xzuv" : "xyz";
    if (names.find(word[at + 1]) == std::string_view::npos) return false;
    move.axis = static_cast<int32_t>(MOVE_AXIS_NAMES.find(word[at + 1]));
    constexpr std::array<cube_pos, 5> CUBE_STEPS = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}}};
    constexpr std::array<cube_pos, 5> PRISM_STEPS = {
        {{2, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {-1, 1, 0}}};
    move.step = (grid == grid_kind::prisms ? PRISM_STEPS : CUBE_STEPS)[static_cast<size_t>(move.axis)];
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

// A set of copies the recorded moves take apart together: the whole
// solution at first, then the two sides of each removal.
struct moved_set {
    std::vector<int32_t> copies;
    int32_t moves = 0;                     // its moves up to and including its removal
    int64_t first_move = -1;               // the index of its first move, -1 for none
    std::array<int32_t, 2> sides{-1, -1};  // after its removal: the sets left and removed
};

// The level the moves give the whole solution: per set, its moves up to its
// removal, then a dot and the level of each side that is not "1", in the
// order of their first moves; empty for a set that no move touches. Sides
// come after their set, so the sets are worked out from the last. A side's
// level is part of its set's, so none may be longer than `recorded`. False
// when a set moves without ever coming apart.
bool level_of_moves(const std::vector<moved_set>& sets, const std::string& recorded, std::string& level,
                    std::string& why) {
    std::vector<std::string> levels(sets.size());
    for (size_t i = sets.size(); i-- > 0;) {
        const moved_set& set = sets[i];
        if (set.sides[0] < 0) {
            if (set.moves > 0) {
                why = "its \"Moves\" line moves pieces without taking them apart";
                return false;
            }
            continue;
        }
        std::array<int32_t, 2> order = set.sides;
        const auto first = [&](int32_t side) {
            const int64_t m = sets[static_cast<size_t>(side)].first_move;
            return m < 0 ? INT64_MAX : m;
        };
        if (first(order[1]) < first(order[0])) std::swap(order[0], order[1]);
        std::string text = std::to_string(set.moves);
        for (const int32_t side : order) {
            std::string& sub = levels[static_cast<size_t>(side)];
            if (!sub.empty() && sub != "1") text += "." + sub;
            std::string().swap(sub);
        }
        if (text.size() > recorded.size()) {
            why = "its \"Moves\" line takes it apart at a level longer than the level " + recorded +
                  " the record says";
            return false;
        }
        levels[i] = std::move(text);
    }
    level = levels[0].empty() ? "0" : levels[0];
    return true;
}

// Plays the moves on the sets of copies they take apart: each move of
// copies of one set, never the whole set, and the level they give the same
// as the recorded one. True, or false with `why`.
bool moves_agree_with_level(const puzzle_solution& s, std::string& why) {
    std::vector<moved_set> sets(1);
    for (size_t c = 0; c < s.copies.size(); ++c) sets[0].copies.push_back(static_cast<int32_t>(c));
    std::vector<int32_t> set_of(s.copies.size(), 0);
    for (size_t m = 0; m < s.moves.size(); ++m) {
        const recorded_move& move = s.moves[m];
        const int32_t at = set_of[static_cast<size_t>(move.copies[0])];
        for (const int32_t c : move.copies) {
            if (set_of[static_cast<size_t>(c)] != at) {
                why = "move " + std::to_string(m + 1) + " moves copies that an earlier removal took apart";
                return false;
            }
        }
        if (move.copies.size() == sets[static_cast<size_t>(at)].copies.size()) {
            why = "move " + std::to_string(m + 1) +
                  " moves every copy of what it moves, which takes nothing apart";
            return false;
        }
        moved_set& set = sets[static_cast<size_t>(at)];
        ++set.moves;
        if (set.first_move < 0) set.first_move = static_cast<int64_t>(m);
        if (!move.removal) continue;
        moved_set left;
        moved_set removed;
        std::vector<bool> moving(s.copies.size(), false);
        for (const int32_t c : move.copies) moving[static_cast<size_t>(c)] = true;
        for (const int32_t c : set.copies)
            (moving[static_cast<size_t>(c)] ? removed : left).copies.push_back(c);
        const auto left_at = static_cast<int32_t>(sets.size());
        set.sides = {left_at, left_at + 1};
        set.copies.clear();
        for (const int32_t c : left.copies) set_of[static_cast<size_t>(c)] = left_at;
        for (const int32_t c : removed.copies) set_of[static_cast<size_t>(c)] = left_at + 1;
        sets.push_back(std::move(left));
        sets.push_back(std::move(removed));
    }
    std::string level;
    if (!level_of_moves(sets, s.level, level, why)) return false;
    if (level != s.level) {
        why = "its \"Moves\" line takes it apart at level " + level + ", not at the level " + s.level +
              " the record says";
        return false;
    }
    return true;
}

}  // namespace

bool read_puzzle_disassembly(line_source& source, puzzle_solution& s, read_error& error, grid_kind grid) {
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
        if (!read_move(rest.substr(0, end), copies, grid, move)) {
            error = fault(source.line_number, "malformed move in the \"Moves\" line of ", s,
                          ": expected copies, a direction and a distance, such as 2,3-z2 or 1+x*");
            return false;
        }
        s.moves.push_back(std::move(move));
        rest.remove_prefix(end);
    }
    std::string why;
    if (!moves_agree_with_level(s, why)) {
        error = {source.line_number,
                 "damaged disassembly of Solution " + std::to_string(s.solution_number) + ": " + why};
        return false;
    }
    return true;
}
