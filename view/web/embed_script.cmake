# Writes OUTPUT, a C++ source that holds the view's script file as one array
# of bytes: a note of what it holds, then each of INPUTS (a list separated by
# '|') in turn, each followed by a new line. Run by cmake -P at build time.
set(text "/* pellatro-view's 3-D view: three.js r111 and its orbit controls (MIT licence,\n"
         "   Copyright 2010-2019 three.js authors), as Debian's libjs-three installs them,\n"
         "   then the view's own script. Written beside the pages by pellatro-view. */\n")
file(WRITE "${OUTPUT}.tmp" "// Made by view/web/embed_script.cmake: do not edit.\n#include <cstddef>\n\n")
string(HEX "${text}" hex)
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(input IN LISTS inputs)
  file(READ "${input}" part HEX)
  string(APPEND hex "${part}0a")
endforeach()
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," hex "${hex}")
file(APPEND "${OUTPUT}.tmp" "extern const char VIEW3D_SCRIPT_TEXT[] = {${hex}'\\0'};\n")
file(APPEND "${OUTPUT}.tmp" "extern const size_t VIEW3D_SCRIPT_SIZE = ${bytes};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
