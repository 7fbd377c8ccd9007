#include "effects/blood.h"

#include "kernel/jqMem.h"

qxitem p1_acid_smoke_item = {};
qxitem p2_acid_smoke_item = {};
void* qxpfx_blood_and_sweat_data = nullptr;
void* qxpfx_meat_gore_data = nullptr;
qxlist bleed_fall_list = nullptr;
qxlist bleed_splat_list = nullptr;
qxlist bleed_print_list = nullptr;

void bleed_init() {
    bleed_fall_list = nullptr;
    bleed_splat_list = nullptr;
    bleed_print_list = nullptr;
}

void destroy_qxpfx_blood_and_sweat_data() {
    if (qxpfx_blood_and_sweat_data) _jqMemFree(qxpfx_blood_and_sweat_data);
    qxpfx_blood_and_sweat_data = nullptr;
}

void destroy_qxpfx_meat_gore_data() {
    if (qxpfx_meat_gore_data) _jqMemFree(qxpfx_meat_gore_data);
    qxpfx_meat_gore_data = nullptr;
}
