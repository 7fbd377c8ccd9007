/*
 * Prepares the hall's left model, lighting, art directory and camera animations, and starts the
 * light process unless one is running. A handle to the left part prevents loading it twice.
 */
#include "frontend/modeselect_hall_least.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "frontend/modeselect_hall.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "stage/bgnd.h"

extern const qx_file_info sec_hol_anims;
extern const ssf_dir_entry ssf_dir_modeselart[];

qxobj* hol_left_bgnd_obj = nullptr;

namespace {
constexpr u32 HALL_LEFT_PART_ART = 0x1280001;
constexpr u32 HALL_LIGHT_MASK = 0x100;
qxitem left_part_item = {};
} // namespace

void start_hall_least() {
    // Only this bit is added, which keeps the background's other mask bits.
    if (bgnd_obj) bgnd_obj->light_mask |= HALL_LIGHT_MASK;
    // The handle, not the raw pointer, decides: when it resolves to nothing, the model is loaded
    // anew and the pointer replaced, by null on failure.
    if (!qxitem_get(&left_part_item)) {
        hol_left_bgnd_obj = load_model(HALL_LEFT_PART_ART, 0);
        if (hol_left_bgnd_obj) {
            insert_fgnd_qxobj(hol_left_bgnd_obj);
            hol_left_bgnd_obj->light_mask = 0x1 | HALL_LIGHT_MASK;
        }
        qxitem_set(&left_part_item, hol_left_bgnd_obj ? &hol_left_bgnd_obj->header : nullptr);
    }
    if (!find_qxproc_pid(PID_HALL_LIGHTS))
        create_qxproc_generic_tinystack(PID_HALL_LIGHTS, PRIORITY_TOP,
                                        modeselect_point_light_effect, sizeof(qxpdata_generic),
                                        nullptr);
    load_ssf(ssf_dir_modeselart);
    load_bgnd_animations(&sec_hol_anims);
}
