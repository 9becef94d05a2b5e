#include "process/quoting.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The length of the well-formed UTF-8 sequence at `i` (no overlong form,
// surrogate or code point past U+10FFFF), or 0.
size_t utf8_length(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0U) != 0x80U) return 0;
        code = (code << 6) | (next & 0x3FU);
    }
    const uint32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// How many bytes at `i` a message writes as escapes: those of a control
// character (C0, DEL, or C1, which a terminal obeys too) or one byte that is
// no part of well-formed UTF-8. 0 for a character shown as it is.
size_t escaped_length(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return is_control(c) ? 1 : 0;
    const size_t length = utf8_length(text, i);
    if (length == 0) return 1;
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return 2;
    return 0;
}

// Characters a shell reads as something other than part of a word, and
// the blank.
bool is_shell_special(unsigned char c) {
    return c != '\0' && std::strchr(" !\"#$&'()*;<>?[\\]`{|}~", c) != nullptr;
}

// One byte as the $'...' notation writes it.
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

// The escapes of the bytes from `i` on that are written so; `i` after them.
size_t append_escaped_run(std::string& out, std::string_view text, size_t i) {
    for (size_t run; i < text.size() && (run = escaped_length(text, i)) > 0; i += run) {
        for (size_t k = 0; k < run; ++k) append_escape(out, static_cast<unsigned char>(text[i + k]));
    }
    return i;
}

}  // namespace

std::string quoted_always(std::string_view name) {
    std::string out = "'";
    bool after_escapes = false;
    size_t i = 0;
    while (i < name.size()) {
        if (escaped_length(name, i) == 0) {
            const size_t length = utf8_length(name, i);
            out += name[i] == '\'' ? std::string_view("'\\''") : name.substr(i, length);
            after_escapes = false;
            i += length;
            continue;
        }
        // A run of bytes written as escapes: the quote is closed, the run
        // written as $'...', and the quote opened again.
        out += "'$'";
        i = append_escaped_run(out, name, i);
        out += "''";
        after_escapes = true;
    }
    // A name that ends in escapes needs no empty quotes after them.
    if (after_escapes) {
        out.pop_back();
    } else {
        out += '\'';
    }
    return out;
}

std::string quoted_name(std::string_view name) {
    if (name.empty()) return "''";
    for (size_t i = 0; i < name.size(); i += utf8_length(name, i)) {
        if (is_shell_special(static_cast<unsigned char>(name[i])) || escaped_length(name, i) > 0)
            return quoted_always(name);
    }
    return std::string(name);
}

std::string escaped_controls(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (escaped_length(text, i) > 0) {
            i = append_escaped_run(out, text, i);
        } else {
            const size_t length = utf8_length(text, i);
            out += text.substr(i, length);
            i += length;
        }
    }
    return out;
}
