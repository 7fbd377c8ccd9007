#pragma once
// Blood, sweat, gore and the shared smokes, as far as the screen change resets them.
#include "kernel/qx_struct.h"

// The acid-smoke effect per fighter.
extern qxitem p1_acid_smoke_item;
extern qxitem p2_acid_smoke_item;

// The blood, sweat and gore effect tables: heap blocks, 0 when not made.
extern void* qxpfx_blood_and_sweat_data;
extern void* qxpfx_meat_gore_data;

// Clears the bleeding processes' references and the three bleeding effect lists.
void bleed_init();
void destroy_qxpfx_blood_and_sweat_data();
void destroy_qxpfx_meat_gore_data();

extern qxlist bleed_fall_list;
extern qxlist bleed_splat_list;
extern qxlist bleed_print_list;
