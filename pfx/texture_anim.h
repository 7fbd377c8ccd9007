#pragma once
// Flip-books: a square sheet of equal cells shown one after another over a particle's age.
#include "pfx/particle.h"

void pfx_texture_animate(pfx_instance* inst, s32 sheet, s32 cell_w, s32 cell_h, s32 cells,
                         f32 ticks_per_cell);
// The cell a particle of that age shows.
s32 pfx_texture_getframe(const pfx_flipbook* flipbook, f32 age);
