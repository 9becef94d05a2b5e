// The long options of both programs' command lines, as their messages name
// them.
#pragma once

#include <getopt.h>

#include <string>
#include <string_view>

// The long options of `options` (ended by a null name) that `prefix`, an
// option's name without its leading "--", may stand for, as "--solution or
// --stl": empty when fewer than two, that is when the shortening is not
// ambiguous.
std::string options_abbreviated(const option* options, std::string_view prefix);
