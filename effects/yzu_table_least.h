#pragma once
// The yzu effect table before its family is built, plainly minimal: every row is empty but the
// ones the three-dimensional projectiles read (the ice ball's explosion, mist and tail).
#include "pfx/qx_particle.h"

inline constexpr s32 PFX_YZU_TABLE_ROWS = 66;
extern const pfx_template pfx_yzu_table[PFX_YZU_TABLE_ROWS];
