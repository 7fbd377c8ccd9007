// Freezing a fighter under the cold light, the crack a wall slam leaves, and sky lightning.
#include <algorithm>
#include <cmath>

#include "assets/section.h"
#include "effects/yzu_ice.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "pfx/fx.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "render/highlight_skin.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

// Drives three separate effects, each with a process that sleeps between steps. Freezing swaps the
// specular textures of the current fighter, sets a flag on his record and adds a light that a
// process keeps turned with the camera; thawing undoes this and may throw ice shards. A wall slam
// places an animated crack and hands it to a process that fades and destroys it. The lightning
// process plays a random brightness script on a sky part, requests thunder, pauses and repeats.
// Objects that may vanish during a sleep are held through qxitem handles and looked up again after
// it.
const light_def plyr_freeze_light = {LIGHT_DIRECTIONAL, nullptr, FREEZE_LIGHT_MASK,
                                     {1.0f, 1.0f, 1.0f, 1.0f}};
// One light and one process handle per player, filled by freeze_player so that unfreeze_player can
// find and destroy both.
qxitem p1_freeze_light_item = {}, p2_freeze_light_item = {};
qxitem p1_freeze_proc_item = {}, p2_freeze_proc_item = {};

namespace {

constexpr s32 kTwoLightFighter = 22;
constexpr s32 kIceFighter = 19;
constexpr u32 kWallSlamStopFrame = 20;
constexpr s32 kWallSlamFade = 6;

// Each row is a level, used as the sky part's alpha, and the ticks to hold it. A negative level
// ends the script, and the row before it is 0 so the flash doesn't stay lit. This one lasts 52
// ticks.
const lightning_row lightning_script1[] = {
    {80, 2},  {30, 4},  {120, 3}, {20, 6}, {255, 3}, {225, 5}, {190, 8}, {160, 3}, {140, 3},
    {100, 3}, {255, 4}, {80, 2},  {30, 2}, {255, 1}, {20, 2},  {0, 1},   {-1, 0}};
const lightning_row lightning_script2[] = {{255, 3}, {225, 5}, {190, 8}, {160, 3}, {140, 3},
                                           {100, 3}, {255, 4}, {80, 2},  {30, 2},  {255, 1},
                                           {20, 2},  {0, 1},   {-1, 0}};
const lightning_row lightning_script3[] = {
    {255, 6}, {175, 4}, {80, 3}, {60, 3},  {40, 3}, {30, 8},  {0, 1},   {255, 4}, {0, 4},
    {255, 3}, {0, 3},   {255, 3}, {0, 3},  {255, 6}, {0, 3},  {255, 3}, {0, 3},   {-1, 0}};
const lightning_row lightning_script4[] = {{60, 2},  {0, 2},  {80, 2}, {0, 2},   {80, 2},
                                           {0, 2},   {120, 2}, {60, 2}, {30, 2},  {60, 2},
                                           {255, 3}, {20, 2}, {0, 1},  {-1, 0}};
const lightning_row lightning_script5[] = {
    {20, 5},  {30, 4},  {40, 3},  {50, 2},  {60, 1},  {255, 3}, {0, 3},  {255, 3}, {128, 3},
    {255, 3}, {128, 3}, {60, 3},  {128, 3}, {255, 5}, {128, 3}, {60, 3}, {30, 2},  {0, 1},
    {-1, 0}};
const lightning_row lightning_script6[] = {
    {255, 6}, {235, 3}, {215, 3}, {200, 3}, {180, 3}, {255, 4}, {235, 4}, {110, 3}, {100, 3},
    {255, 1}, {0, 1},   {255, 1}, {0, 1},   {255, 3}, {0, 3},   {255, 3}, {0, 1},   {-1, 0}};
const lightning_row lightning_script7[] = {{255, 20}, {235, 5}, {215, 5}, {205, 5},
                                           {0, 5},    {180, 5}, {0, 1},   {-1, 0}};

qxitem& light_item(s32 p) {
    return p ? p2_freeze_light_item : p1_freeze_light_item;
}
qxitem& proc_item(s32 p) {
    return p ? p2_freeze_proc_item : p1_freeze_proc_item;
}
qxobj* live_obj(const qxitem& i) {
    return reinterpret_cast<qxobj*>(qxitem_get(&i));
}
// The handle is cleared even when its object is already gone, so it is ready for the next freeze.
void destroy_live(qxitem* i) {
    if (qxhdr* h = qxitem_get(i)) qxhdr_destroy(h);
    qxitem_clear(i);
}

// The atomics of the fighter's clump and of his weapon and props.
void for_fighter_atomics(qxobj* obj, qxpdata_plyr* r, RpAtomicCallBack fn, void* data) {
    // Only the first clump of each object is visited; an absent weapon or prop is skipped.
    if (obj->clump[0]) RpClumpForAllAtomics(obj->clump[0], fn, data);
    for (const qxitem* i : {&r->weapon1, &r->weapon2, &r->aux_weapon})
        if (qxobj* o = live_obj(*i); o && o->clump[0]) RpClumpForAllAtomics(o->clump[0], fn, data);
}

// Any record other than p2_pdata counts as player 0.
s32 player_of(const qxpdata_plyr* r) {
    return r == p2_pdata ? 1 : 0;
}

} // namespace

const lightning_row* const lightning_tbl[LIGHTNING_SCRIPTS] = {
    lightning_script1, lightning_script2, lightning_script3, lightning_script4,
    lightning_script5, lightning_script6, lightning_script7};
const s32 thunder_sound_table[2] = {1362, 1363};

// Works on plyr_obj and plyr_pdata, so the caller must have made the right fighter current. A
// fighter already frozen is left alone, which keeps one light and one process per freeze.
void freeze_player() {
    RwTexture* ice = load_tga(0, ART_ICE);
    qxobj* obj = plyr_obj;
    qxpdata_plyr* r = plyr_pdata;
    if (!obj || !r || (r->plyr_flags & PLYR_FLAG_FROZEN)) return;
    for_fighter_atomics(obj, r, swap_specular_texture_atomic_callback, ice);
    r->plyr_flags |= PLYR_FLAG_FROZEN;
    qxobj* light = load_light(&plyr_freeze_light, &freeze_light_list, nullptr);
    if (!light) {
        // A frozen look without its light would stay for good: undo it.
        for_fighter_atomics(obj, r, restore_specular_texture_atomic_callback, nullptr);
        r->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
        return;
    }
    const s32 p = player_of(r);
    qxitem_set(&light_item(p), &light->header);
    qxhdr* data = nullptr;
    qxproc* proc = create_qxproc_generic_tinystack(PID_FREEZE_LIGHT + u32(p), PRIORITY_FREEZE_LIGHT,
                                                   p_freeze_light, sizeof(freeze_light_data), &data);
    // If no process could be made the freeze still holds: the light just stops following the
    // camera, and unfreeze_player destroys it through the player's own handle.
    if (proc && data) {
        auto* d = reinterpret_cast<freeze_light_data*>(data);
        qxitem_set(&d->light, &light->header);
        qxitem_set(&d->obj, &obj->header);
        qxitem_set(&d->record, &r->header);
        qxitem_set(&proc_item(p), &proc->header);
    }
    // Ties the fighter to the mask that plyr_freeze_light carries, in place of his usual one,
    // which unfreeze_player puts back.
    obj->light_mask = FREEZE_LIGHT_MASK;
}

f32 p_freeze_light() {
    for (;;) {
        auto* d = reinterpret_cast<freeze_light_data*>(apdata);
        if (!d) return -1.0f;
        const auto* r = reinterpret_cast<const qxpdata_plyr*>(qxitem_get(&d->record));
        // The process also ends by itself when the record is gone or the flag has been dropped
        // elsewhere, and takes the light with it.
        if (!r || !(r->plyr_flags & PLYR_FLAG_FROZEN)) {
            destroy_live(&d->light);
            return -1.0f;
        }
        // The light copies the camera's pitch and yaw on each tick, so the fighter is lit from the
        // viewer's direction as the camera moves.
        if (qxobj* light = live_obj(d->light); light && camera_obj) {
            light->ang.x = camera_obj->ang.x;
            light->ang.y = camera_obj->ang.y;
            light->motion_flags |= QXOBJ_ANG_DIRTY;
        }
        qxproc_sleep(1.0f);
    }
}

// Undoes freeze_player for the current fighter, then starts the shards if either player is fighter
// 19. A fighter who isn't frozen gets neither, because the early return skips both.
void unfreeze_player() {
    qxobj* obj = plyr_obj;
    qxpdata_plyr* r = plyr_pdata;
    if (obj && r) {
        if (!(r->plyr_flags & PLYR_FLAG_FROZEN)) {
            debug_error_message("Tried to unfreeze a player who is NOT frozen!!");
            return;
        }
        for_fighter_atomics(obj, r, restore_specular_texture_atomic_callback, nullptr);
        r->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
        // The usual mask was not saved at the freeze, so it is worked out again here: fighter 22
        // has two, chosen by his variant flag, and the others use 4. A change to the normal masks
        // must be repeated here.
        if (r->fighter_id == kTwoLightFighter)
            obj->light_mask = (r->select_flags & PLYR_SEL_VARIANT) ? 0x80 : 0x40;
        else
            obj->light_mask = 4;
        const s32 p = player_of(r);
        destroy_live(&light_item(p));
        destroy_live(&proc_item(p));
    }
    // The fighter ids of the players, so a thaw with no record still finds fighter 19.
    const s32 me = r ? player_of(r) : 0;
    const s32 mine = me ? p2_char : p1_char;
    const s32 his = me ? p1_char : p2_char;
    // The current player is tried first, so when both are fighter 19 his own art section is used.
    // If player 2 thaws and only player 1 is fighter 19, me is 1 and the result is 0, giving
    // p1_proc. With neither, -1 means no shards.
    const s32 ice_player = mine == kIceFighter ? me : his == kIceFighter ? 1 - me : -1;
    if (ice_player >= 0)
        start_iceball_unfreeze_shards(
            get_shared_art_section_for_player(ice_player ? p2_proc : p1_proc));
}

// The crack has to be placed and turned before its process starts, since the process only changes
// the animation and alpha.
void fx_wall_slam(qxobj* fighter) {
    if (!fighter) return;
    qxobj* crack = load_model(ART_WALL_CRACK, OID_WALL_CRACK);
    if (!crack) return;
    crack->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_SCALE;
    crack->scale = {1.5f, 1.5f, 1.0f};
    crack->pos = fighter->pos;
    if (qxsobj* s = obj_create_sobj_by_id(crack, 1)) {
        s->render_flags |= QXSOBJ_NEVER_CULLED;
        s->motion_flags &= u8(~QXSOBJ_BACKFACE_CULL);
        s->sort_bias = -10000.0f;
        // RenderWare applies the material colour only with this flag set; without it the alpha
        // fade would not show.
        if (RpGeometry* g = s->atomic ? RpAtomicGetGeometry(s->atomic) : nullptr)
            RpGeometrySetFlags(g, RpGeometryGetFlags(g) | rpGEOMETRYMODULATEMATERIALCOLOR);
    }
    ani_texture_control* anim = replace_obj_texture_with_wiff(crack, ART_WALL_CRACK_ANIM, "wallslam_ph");
    if (!anim) {
        // A crack that never fades would stay on the wall: none at all.
        destroy_qxobj(crack);
        return;
    }
    anim->rate = 0.25f;
    insert_fgnd_qxobj(crack);
    // Points from the fighter to the world origin, which serves as the middle of the arena.
    RwV3d d = {-fighter->pos.x, -fighter->pos.y, -fighter->pos.z};
    const f32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
    // Subtracting moves the crack outward, toward the wall. A fighter at (3, 0, 4) gives d =
    // (-0.6, 0, -0.8), so the crack lands at (3.15, 0, 4.2). Height is left as it was, and at the
    // origin itself d is zero and nothing moves.
    crack->pos.x -= 0.25f * d.x;
    crack->pos.z -= 0.25f * d.z;
    RwV3d ang;
    v3_to_xy_ang(&ang, &d);
    // Pitch is dropped so the crack stands upright even when the fighter is above the ground.
    crack->ang = {0.0f, ang.y, ang.z};
    crack->motion_flags |= QXOBJ_ANG_DIRTY;
    update_qxobj(crack);
    qxhdr* data = nullptr;
    if (create_qxproc_generic_tinystack(PID_WALL_SLAM, PRIORITY_WALL_SLAM, p_wall_slam_proc,
                                        sizeof(wall_slam_data), &data) &&
        data) {
        auto* w = reinterpret_cast<wall_slam_data*>(data);
        qxitem_set(&w->crack, &crack->header);
        w->texture = anim;
        w->alpha = 255;
        w->countdown = 6;
        snd_req(SND_WALL_CRACK);
    }
}

// Waits out the countdown with the crack at full strength, then takes 6 off its alpha each tick
// until it can be destroyed.
f32 p_wall_slam_proc() {
    for (;;) {
        auto* w = reinterpret_cast<wall_slam_data*>(apdata);
        if (!w) return -1.0f;
        if (w->countdown > 0) {
            --w->countdown;
            qxproc_sleep(1.0f);
            continue;
        }
        // The texture control is a plain pointer, so the crack's handle is checked before it is
        // touched.
        qxobj* crack = live_obj(w->crack);
        if (!crack) return -1.0f; // gone early: nothing left to fade
        // Holds the animation on frame 20 while the fade goes on.
        if (w->texture && w->texture->frame >= s32(kWallSlamStopFrame)) {
            w->texture->frame = s32(kWallSlamStopFrame);
            w->texture->rate = 0.0f;
        }
        // 255 is not a multiple of 6: after 42 steps 3 is left, and the 43rd would give -3.
        // Stopping at 0 lets the equality test below end the process.
        w->alpha = std::max(0, w->alpha - kWallSlamFade);
        if (crack->clump[0]) RpClumpForAllAtomics(crack->clump[0], set_atomic_material_alpha, &w->alpha);
        if (w->alpha == 0) {
            destroy_qxobj(crack);
            return -1.0f;
        }
        qxproc_sleep(1.0f);
    }
}

RpMaterial* material_set_alpha(RpMaterial* m, void* alpha) {
    RwRGBA c = *RpMaterialGetColor(m);
    // Clamped before narrowing, since a value such as 300 would otherwise wrap to 44. The colour
    // channels keep their values.
    c.alpha = RwUInt8(std::clamp(*static_cast<const s32*>(alpha), 0, 255));
    RpMaterialSetColor(m, &c);
    // RenderWare stops the walk over the materials when a callback returns null, so the material
    // is handed back. set_atomic_material_alpha returns its atomic for the same reason.
    return m;
}

RpAtomic* set_atomic_material_alpha(RpAtomic* atomic, void* alpha) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic)) RpGeometryForAllMaterials(g, material_set_alpha, alpha);
    return atomic;
}

// Loops until its data is gone. With no sky object or no matching part the flash is skipped, but
// the thunder and the pause still happen.
f32 p_ye_lightning_proc() {
    for (;;) {
        const auto* d = reinterpret_cast<const ye_lightning_data*>(apdata);
        if (!d) return -1.0f;
        const lightning_row* script = lightning_tbl[randu0(LIGHTNING_SCRIPTS)];
        if (qxsobj* s = d->sky ? obj_find_sobj_by_id(d->sky, d->part_id) : nullptr) {
            s->sort_bias = -1000.0f;
            qxitem flash;
            qxitem_set(&flash, &s->header);
            for (const lightning_row* row = script; row->level >= 0; ++row) {
                RwRGBA c = {255, 255, 255, RwUInt8(row->level)};
                // Looked up again for each row because the part may have been destroyed during the
                // sleep. The script then runs on without drawing, so the thunder keeps its timing.
                s = reinterpret_cast<qxsobj*>(qxitem_get(&flash));
                if (s && s->atomic) set_atomic_material_color(s->atomic, &c);
                qxproc_sleep(f32(row->ticks));
            }
        }
        // Requested only once the whole script has played, so the delay counts from the end of the
        // flash.
        snd_req_delay(thunder_sound_table[randu0(2)], 180);
        qxproc_sleep(f32(300 + signrand(60)));
    }
}
