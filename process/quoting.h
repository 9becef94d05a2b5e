// Names as both programs' messages show them: a name that a shell would
// read as it stands is shown as it is; any other is put in single quotes,
// with a quote inside written '\'' and control characters (a newline, a
// tab...) in the shell's $'...' notation, so that one message stays one line
// and the name can be pasted back into a shell. Characters of UTF-8 are shown
// as they are; a byte that is no part of well-formed UTF-8, and the control
// characters above 127 (U+0080 to U+009F), are written in $'...' as well.
#pragma once

#include <string>
#include <string_view>

// `name` as it is when a shell would read it so, quoted otherwise.
std::string quoted_name(std::string_view name);

// `name` always in quotes: for a message that marks its names with them.
std::string quoted_always(std::string_view name);

// `text` with each control character, and each byte that is no part of
// well-formed UTF-8, written as the $'...' notation writes it (\n, \r,
// \001, \377): for a message that passes on text it did not write
// itself, such as a library's description of a fault.
std::string escaped_controls(std::string_view text);
