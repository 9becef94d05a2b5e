// Recognising a complete filling that is a rotation, or an exchange of
// identical pieces, of a solution already found.
#pragma once

#include <cstdint>

#include "geometry/board.h"

// A quarter turn of the board's inner cube about axis 0 (x), 1 (y) or 2 (z).
void rotate_board(int32_t axis);

// The code of a cell with piece numbers replaced by their class base.
int32_t class_reduced(int32_t cell_code);

// Whether the board and `stored` differ in some cell once every piece number
// is replaced by its class base.
bool board_differs(const board_cells& stored);

// 1 for a new solution, stored and counted; 0 for a duplicate. The board is
// unchanged either way.
int32_t record_if_unique();
