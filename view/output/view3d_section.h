// The 3-D view of a puzzle page: a section that the view's script, written
// once beside the pages (VIEW3D_SCRIPT_FILE), turns into a model the mouse
// turns and zooms, with a step slider that plays the build and, where the
// record has its moves, the disassembly, and a box per piece to hide it. The
// page carries its solution's faces and frames as JSON; the section stays
// hidden without script and in print, where the drawings say it all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/drawing/piece_colours.h"
#include "view/record/puzzle_record.h"
#include "view/steps/motion_frames.h"

// The script beside the pages: three.js, its orbit controls and the view.
constexpr const char* VIEW3D_SCRIPT_FILE = "pellatro-view3d.js";

// The rules the section needs in the page's style sheet.
extern const char* const VIEW3D_STYLE;

// The section, with its data, and the line that loads the script.
std::string view3d_section(const puzzle_header& header, const puzzle_solution& solution,
                           const std::vector<rgb_colour>& colours, const std::vector<std::string>& labels,
                           const motion_timeline& timeline);

// The text of the script file, built into the program.
std::string_view view3d_script();
