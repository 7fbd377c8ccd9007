#pragma once
// The yzu effects' floor point tests: one routine per arena that tells whether a point lies over
// the floor (0), over nothing (1), or on a raised rim at or below its surface (2, with q set to
// the point on the rim's surface when q is given).
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

using bgnd_chk_pnt_fn = s32 (*)(const RwV3d* p, RwV3d* q);
inline constexpr s32 BGND_CHK_FLOOR = 0;
inline constexpr s32 BGND_CHK_NO_FLOOR = 1;
inline constexpr s32 BGND_CHK_RIM = 2;

// Indexed by arena id (0 to 24).
extern const bgnd_chk_pnt_fn bgnd_chk_pnt[25];

s32 bgnd_chk_pnt_no_need(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_circle(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_canvass(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_holmvar(const RwV3d* p, RwV3d* q);
s32 bgnd_chk_pnt_seabeast(const RwV3d* p, RwV3d* q);

// The centres of arena 1's five holes.
extern const RwV3d canvass_hole_0, canvass_hole_1, canvass_hole_2, canvass_hole_3, canvass_hole_4;
