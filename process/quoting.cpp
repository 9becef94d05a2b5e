#include "process/quoting.h"

#include <cstdio>
#include <cstring>

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Characters a shell reads as something other than part of a word, and
// the blank.
bool is_shell_special(unsigned char c) {
    return is_control(c) || (c != '\0' && std::strchr(" !\"#$&'()*;<>?[\\]`{|}~", c) != nullptr);
}

// One control character as the $'...' notation writes it.
void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned int>(c));
    out += octal;
}

}  // namespace

std::string quoted_always(std::string_view name) {
    std::string out = "'";
    bool after_controls = false;
    size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!is_control(c)) {
            out += c == '\'' ? std::string_view("'\\''") : name.substr(i, 1);
            after_controls = false;
            ++i;
            continue;
        }
        // A run of control characters: the quote is closed, the run written
        // as $'...', and the quote opened again.
        out += "'$'";
        for (; i < name.size() && is_control(static_cast<unsigned char>(name[i])); ++i) {
            append_escape(out, static_cast<unsigned char>(name[i]));
        }
        out += "''";
        after_controls = true;
    }
    // A name that ends in control characters needs no empty quotes after them.
    if (after_controls) {
        out.pop_back();
    } else {
        out += '\'';
    }
    return out;
}

std::string quoted_name(std::string_view name) {
    if (name.empty()) return "''";
    for (const char c : name) {
        if (is_shell_special(static_cast<unsigned char>(c))) return quoted_always(name);
    }
    return std::string(name);
}
