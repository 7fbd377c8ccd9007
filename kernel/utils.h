#pragma once
// Small shared routines: strided fills, random point tables, a point on a circle, the fighter
// sex test.
#include "platform/kit3d/rwcore.h"

// The fighter ids counted as female, ended by the fighter-id end marker 24.
extern const s32 female_char_list[6];

// Store value at first, first + stride, ... (count places, stride in bytes). Return count, or 0
// when count is below 1.
s32 fill_array_float(s32 count, void* first, s32 stride, f32 value);
s32 fill_array_int(s32 count, s32 value, void* first, s32 stride);
// count random points (three f32 each, stride bytes apart) in the box from low to low + size.
s32 generate_cube_table(s32 count, const RwV3d* low, const RwV3d* size, void* first, s32 stride);
// count random points, packed, on spheres around centre with radii between rmin and rmax
// (drawn towards rmin when squared is set). A radius of 0 puts the point at the centre.
s32 generate_sphere_table(s32 count, const RwV3d* centre, s32 squared, RwV3d* first, f32 rmin,
                          f32 rmax);
// out = (centre.x + radius sin(angle), centre.y, centre.z + radius cos(angle)).
void get_point_on_circle(const RwV3d* centre, RwV3d* out, f32 radius, f32 angle);
s32 am_i_female(s32 fighter_id);

struct qxobj;
// Flies the object for one frame from controller 0: sticks move it along the current camera's
// right and forward vectors by camera_speed and turn it by cam_rot_speed; with the sticks centred
// the buttons do. The shoulder buttons always move it up and down. Without a camera the moves
// along its vectors are skipped.
void arttool_obj_ctrl_with_pad(qxobj* obj);
