#include "fight/move_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"

damage_text_request last_damage_text = {};

void show_damage_text(s32 player, s32 hits, s32 percent) {
    last_damage_text = {player, hits, percent, last_damage_text.shown + 1};
}

void blend_to_stance(f32 blend_rate) {
    if (plyr_anim_pdata) transition_to_anim_script(plyr_anim_pdata, my_stance(), ANIM_ROOT_PASS_WEIGHT, blend_rate);
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    if (qxobj* o = plyr_obj) {
        o->placement_flags |= QXOBJ_GROUNDING;
        update_bone_hierarchy(o);
        ground_me(o);
    }
}
