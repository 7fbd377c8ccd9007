/*
 * Launches an object from a fighter's bone and tests it each tick against the opponent until it
 * hits or has flown too far. create_3d_projectile makes the object and a small process whose
 * record holds it by handle; the routine passed in, p_3d_projectile_handler for the ice ball, then
 * runs as that process. The handler reaches the thrower through the victim's record and reports
 * the flight there, so both fighters' records must stay linked. The starter fills in the kind
 * after creation, and that decides the reaction and the explosion on a hit.
 */
#include "finishing/projectile3d.h"

#include "assets/section.h"
#include "effects/yzu.h"
#include "effects/yzu_ice.h"
#include "fight/collision.h"
#include "fight/move_primitives.h"
#include "fight/reactions.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr_create.h"

namespace {

// Height is ignored and no root is taken, so limits compared with this must be squares too.
f32 ground_dist_sq(const RwV3d* a, const RwV3d* b) {
    const f32 dx = a->x - b->x, dz = a->z - b->z;
    return dx * dx + dz * dz;
}

qxobj* obj_of(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

// The object is told apart by its table; the process data by the running process.
qxpdata_3d_projectile* running_data() {
    // The process id is checked before the cast, because apdata belongs to whichever process is
    // running and may have another layout.
    return aproc && aproc->pid == PID_3D_PROJECTILE && apdata
               ? reinterpret_cast<qxpdata_3d_projectile*>(apdata)
               : nullptr;
}

void knock_obstacles(qxobj* proj) {
    col_shape s;
    build_col_shape_sphere(&s, &proj->pos, 0.3f);
    test_collision_vs_obstacles(proj, &s);
}

void show_explosion(qxobj* proj, s32 kind, const qxpdata_plyr* owner) {
    const pfx_template* row = &pfx_yzu_table[kind];
    pfx* e = make_fireball_explosion(&proj->pos, &proj->vel, row);
    if (!e) return;
    // The texture comes from the thrower's art section, found through his main process. Without an
    // owner a null process is passed on.
    qxproc* owner_main = owner ? reinterpret_cast<qxproc*>(qxitem_get(&owner->main_proc)) : nullptr;
    set_pfx_texture(&e->instance, get_shared_art_section_for_player(owner_main), row->texture_art);
    if (row->fb_sheet) {
        pfx_texture_animate(&e->instance, row->fb_sheet, row->fb_cell_w, row->fb_cell_h,
                            row->fb_frames, row->fb_ticks);
        e->instance.flipbook.loop = row->fb_loop;
    }
}

// Clears the thrower's flight mark, destroys the object and returns the -1 that ends the process.
// The owner may be null when the link between the fighters is gone.
f32 end_projectile(qxpdata_3d_projectile* d, qxpdata_plyr* owner) {
    if (owner) owner->projectile_in_flight = 0;
    if (qxobj* o = obj_of(&d->obj)) qxhdr_destroy(&o->header);
    qxitem_clear(&d->obj);
    return -1.0f;
}

} // namespace

s32 reaction_from_missile(const plyr_victim& v, s32 reaction, s32 height_class, f32 damage) {
    // reaction_xfer_him works on the global opponent, so the recorded victim is put there for the
    // call and the previous values are restored afterwards.
    qxpdata_plyr* saved_pdata = his_pdata;
    qxobj* saved_obj = his_obj;
    his_pdata = v.pdata;
    his_obj = v.obj;
    const s32 r = reaction_xfer_him(reaction, height_class, damage);
    his_pdata = saved_pdata;
    his_obj = saved_obj;
    return r;
}

s32 simple_3d_projectile_collision(const RwV3d* s, const RwV3d* t, const RwV3d* p, s32 mode,
                                   f32 near_sq, f32 far_sq, f32 close_sq) {
    // The limit is a square, so it grows with the square of the speed: at speed 2 a near of 0.2
    // becomes 0.8, which doubles the radius from about 0.45 to 0.89. This keeps a faster
    // projectile from stepping over its target between two tests.
    if (game_speed > 1.0f) near_sq *= game_speed * game_speed;
    if (ground_dist_sq(p, t) < near_sq) return PROJ_TOUCHES;
    // Both distances are measured from the start. With the target 3 away (9) and the projectile 2
    // away (4) the answer is short; at 4 away (16) it is passed, and it becomes beyond once the
    // square exceeds far_sq. Equal distances count as passed.
    const f32 travelled = ground_dist_sq(p, s);
    const f32 target = ground_dist_sq(s, t);
    if (target > travelled) return mode == 1 && travelled < close_sq ? PROJ_CLOSE : PROJ_SHORT;
    return travelled > far_sq ? PROJ_BEYOND : PROJ_PASSED;
}

qxobj* create_3d_projectile(s32 bone, s32 art, RwV3d* angles, const RwV3d* offset,
                            qxproc_code routine, qxpdata_3d_projectile** out, f32 speed) {
    if (out) *out = nullptr;
    qxobj* fighter = plyr_obj;
    if (!fighter || !plyr_pdata) return nullptr;
    const s32 player = get_player_number(fighter);
    const bool bare = art == -1;
    qxobj* o = bare ? get_qxobj_frame(OID_3D_PROJECTILE, nullptr)
                    : load_model_for_plyr(u32(art), OID_3D_PROJECTILE, player);
    if (!o) return nullptr;
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_tinystack(PID_3D_PROJECTILE, PRIORITY_3D_PROJECTILE, routine,
                                         sizeof(qxpdata_3d_projectile), &data) ||
        !data) {
        // Without a process nothing would ever move or remove the object, so it is destroyed
        // before the failure is returned.
        if (o->header.instance) qxhdr_destroy(&o->header);
        return nullptr;
    }
    get_bone_world_pos(fighter, bone, &o->pos);
    if (offset) v3_x_mat_add_v3(&o->pos, offset, RwFrameGetMatrix(fighter->frame), &o->pos);
    o->vel = {0.0f, 0.0f, 0.0f};
    if (angles) {
        // This changes the caller's angles. Passing the same variable to a second launch would add
        // the fighter's angle twice.
        angles->y += fighter->ang.y;
        RwMatrix m{};
        YXZ_angles_to_RwMatrix(angles, &m);
        // Straight ahead at the given speed, then turned by the angles into world space.
        const RwV3d ahead = {0.0f, 0.0f, speed};
        v3_x_mat(&o->vel, &ahead, &m);
    }
    o->ang = fighter->ang;
    insert_fgnd_qxobj(o);
    // A bare frame is hidden and never gets the velocity flag, even when a speed was worked out
    // above, so its routine has to move it.
    if (bare) {
        o->state_flags |= QXOBJ_HIDDEN;
    } else {
        update_qxobj(o);
        o->motion_flags |= QXOBJ_VELOCITY;
    }
    auto* d = reinterpret_cast<qxpdata_3d_projectile*>(data);
    d->victim = {plyr_pdata->his_proc, plyr_pdata->his_pdata, plyr_pdata->his_obj};
    qxitem_set(&d->obj, &o->header);
    if (out) *out = d;
    return o;
}

// Returns 1 to run again on the next tick and -1 to end the process.
f32 p_3d_projectile_handler() {
    qxpdata_3d_projectile* d = running_data();
    if (!d) return -1.0f;
    qxobj* proj = obj_of(&d->obj);
    if (!proj) return -1.0f;
    qxpdata_plyr* victim = d->victim.pdata;
    // The thrower is the opponent of the recorded victim. If the victim's record, the thrower or
    // either object is missing, the projectile is removed.
    qxpdata_plyr* owner = victim ? victim->his_pdata : nullptr;
    qxobj* owner_obj = victim ? victim->his_obj : nullptr;
    if (!owner || !owner_obj || !d->victim.obj) return end_projectile(d, owner);
    owner->projectile_pos[0] = proj->pos.x;
    owner->projectile_pos[1] = proj->pos.z;
    owner->projectile_in_flight = 1;
    // The limits are squares: a hit lies within about 0.45 units, and the projectile is given up
    // beyond 15 units from the thrower.
    const s32 r = simple_3d_projectile_collision(&owner_obj->pos, &d->victim.obj->pos, &proj->pos,
                                                 0, 0.2f, 225.0f, 0.0f);
    knock_obstacles(proj);
    knock_obstacles(proj);
    switch (r) {
    case PROJ_TOUCHES:
        owner->projectile_in_flight = 0;
        trial_state_collision_check(1, victim->player_number);
        // It does not hit a crouched victim: the process goes on and the object flies over him.
        if (victim->state == ST_CROUCHED) return 1.0f;
        if (d->kind == ICEBALL_EXPLOSION_ROW) reaction_from_missile(d->victim, 120, 4, 0.0f);
        // The kind indexes the effect table, so it is checked against both ends; 0 and below show
        // nothing.
        if (d->kind > 0 && d->kind < PFX_YZU_TABLE_ROWS) show_explosion(proj, d->kind, owner);
        return end_projectile(d, owner);
    case PROJ_PASSED:
        trial_state_collision_check(0, victim->player_number);
        owner->projectile_in_flight = 0;
        // On a miss the thrower is let go at once while the object flies on until it is beyond
        // range. Clearing secondary_state keeps the following ticks from writing his state again.
        if (owner->secondary_state == SEC_PROJECTILE_THROW) owner->state = ST_SPECIAL_MOVE;
        owner->secondary_state = 0;
        return 1.0f;
    case PROJ_BEYOND:
        trial_state_collision_check(0, victim->player_number);
        return end_projectile(d, owner);
    default:
        return 1.0f;
    }
}

void start_3d_projectile_iceball() {
    qxobj* fighter = plyr_obj;
    if (!fighter) return;
    const s32 bone = fighter->state_flags & QXOBJ_MIRRORED ? 25 : 24;
    RwV3d angles = {0.0f, 0.0f, 0.0f};
    const RwV3d offset = {0.0f, 0.0f, 0.0f};
    qxpdata_3d_projectile* d = nullptr;
    qxobj* o = create_3d_projectile(bone, s32(0x80DE0005u), &angles, &offset,
                                    p_3d_projectile_handler, &d, 0.14f);
    if (!o || !d) return;
    // Must be set here, since creation does not fill it in and the handler reads it on a hit.
    d->kind = ICEBALL_EXPLOSION_ROW;
    o->motion_flags |= QXOBJ_SCALE | QXOBJ_ANG_ALWAYS;
    o->scale = {1.3f, 1.3f, 1.3f};
    // A quarter turn of the model only; the velocity was already worked out from the fighter's
    // angle.
    o->ang.y += 1.57f;
    // Each part of the model is optional: one that cannot be made is left out and the ball still
    // flies.
    if (qxsobj* core = obj_create_sobj_by_id(o, 1)) {
        core->motion_flags |= QXOBJ_SPIN | QXOBJ_ANG_ALWAYS;
        core->spin.x = 0.4f;
        core->sort_bias = -50.0f;
    }
    if (qxsobj* shell = obj_create_sobj_by_id(o, 2)) {
        shell->motion_flags |= QXOBJ_ANG_DIRTY;
        shell->motion_flags &= u8(~QXSOBJ_BACKFACE_CULL);
        shell->render_flags |= QXSOBJ_NO_ZWRITE;
    }
    if (qxsobj* glow = obj_create_sobj_by_id(o, 3)) {
        glow->render_flags |= QXSOBJ_BILLBOARD | QXSOBJ_NO_ZWRITE;
        glow->sort_bias = -100.0f;
    }
    start_qxpfx_3dp_efx(o, 43, -1, nullptr);
    start_qxpfx_3dp_efx(o, 44, -1, nullptr);
}
