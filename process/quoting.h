// Names as both programs' messages show them: a name that a shell would
// read as it stands is shown as it is; any other is put in single quotes,
// with a quote inside written '\'' and control characters (a newline, a
// tab...) in the shell's $'...' notation, so that one message stays one line
// and the name can be pasted back into a shell. Bytes above 127 are shown as
// they are, for names in UTF-8.
#pragma once

#include <string>
#include <string_view>

// `name` as it is when a shell would read it so, quoted otherwise.
std::string quoted_name(std::string_view name);

// `name` always in quotes: for a message that marks its names with them.
std::string quoted_always(std::string_view name);
