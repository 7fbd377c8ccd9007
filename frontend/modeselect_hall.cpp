/*
 * Drives the hall once a mode is chosen: a door opens, the camera follows a recorded flight and
 * the wall lights flicker. hall_animation_of_mode turns the mode into an index from which both the
 * door and the flight's length are picked. Doors and flight run as processes that sleep between
 * ticks and end by returning -1. The light process and do_light_move share msel_light_items, which
 * stays empty until that process has run.
 */
#include "frontend/modeselect_hall.h"
#include "stage/bgnd2.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/modeselect.h"
#include "kernel/gxQuat.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

const light_def hol_pt_light = {LIGHT_POINT, nullptr, 0, {0.95f, 0.62f, 0.37f, 1.0f}, 1.5f};
const RwV3d light_positions[NUM_HALL_LIGHTS] = {{-2.0f, 2.7f, 2.5f}, {-2.0f, 2.7f, 7.5f},
                                                {-2.0f, 2.7f, 12.5f}, {2.0f, 2.7f, 2.5f},
                                                {2.0f, 2.7f, 7.5f}, {2.0f, 2.7f, 12.5f}};
msel_light_item msel_light_items[NUM_HALL_LIGHTS] = {};

namespace {

// An angle past kDoorStop counts as arrival; a finished door is set to kDoorRest, just short of a
// quarter turn (about 1.5708).
constexpr f32 kDoorStop = 1.565f;
constexpr f32 kDoorRest = 1.57f;
constexpr u32 OID_CAMERA_RIG = 0x206E;
// The rig's hierarchy nodes take the bone table's positions in order.
constexpr s32 hol_cam_bones_tbl[] = {0};

qxsobj* hall_part(qxobj* obj, u32 part) {
    return obj ? obj_create_sobj_by_id(obj, part) : nullptr;
}

void spin(qxsobj* s, RwV3d v) {
    s->spin = v;
    s->motion_flags |= QXOBJ_SPIN;
}

// A part at rest at exactly these angles: no spin, its frame built here, since the object
// system's update would quantise them.
void rest(qxsobj* s, RwV3d ang) {
    s->spin = {0.0f, 0.0f, 0.0f};
    s->ang = ang;
    // With these flags clear, the object update has no reason to rebuild the frame from the angles
    // and undo the exact matrix built below.
    s->motion_flags = u8(s->motion_flags & ~(QXOBJ_SPIN | QXOBJ_ANG_ALWAYS | QXOBJ_ANG_DIRTY));
    if (!s->frame) return;
    RwMatrix* m = RwFrameGetMatrix(s->frame);
    YXZ_angles_to_RwMatrix(&s->ang, m);
    m->flags &= ~QX_MATRIX_IDENTITY;
    RwFrameUpdateObjects(s->frame);
}

// Ends any process under the same pid first, so a repeated call leaves one process moving the
// part, not two. The trap door and the left door share PID_HALL_DOOR, so starting one also stops
// the other.
qxproc* start(u32 pid, qxproc_code code) {
    destroy_qxprocs_pid(pid);
    return create_qxproc_generic_tinystack(pid, PRIORITY_TOP, code, sizeof(qxpdata_generic),
                                           nullptr);
}

} // namespace

s32 hall_animation_of_mode(u32 mode) {
    switch (mode) {
    case MODE_VAULT: return 0;
    case MODE_ARCADE:
    case MODE_VERSUS:
    case MODE_PRACTICE: return 1;
    case MODE_QUEST: return 2;
    default: return -1;
    }
}

s32 camera_move_ticks_of_mode(u32 mode) {
    switch (hall_animation_of_mode(mode)) {
    case 0: return 160;
    case 1: return 120;
    case 2: return 260;
    default: return 0;
    }
}

qxproc* start_hall_door(u32 mode) {
    switch (hall_animation_of_mode(mode)) {
    case 0: return start(PID_HALL_DOOR, p_open_trap_door);
    case 1: return start(PID_DRAGON_DOOR, p_open_dragon_door);
    case 2: return start(PID_HALL_DOOR, p_open_left_door);
    default: return nullptr;
    }
}

qxproc* start_scripted_camera_move() {
    return start(PID_SCRIPTED_CAMERA_MOVE, p_do_scripted_camera_move);
}

// ---- the doors ----

f32 p_open_dragon_door() {
    qxsobj* s = hall_part(bgnd_obj, HALL_DRAGON_DOOR);
    if (!s) return -1.0f;
    // At game speed 1, 120 ticks at -0.04 carry the door 4.8 units along -x while it turns about
    // 4.72 radians around z, so it rolls as it slides.
    s->vel = {-0.04f, 0.0f, 0.0f};
    s->motion_flags |= QXOBJ_VELOCITY;
    spin(s, {0.0f, 0.0f, 0.983f * 0.04f});
    qxproc_sleep(120.0f);
    // QXOBJ_VELOCITY and QXOBJ_SPIN stay set, so the zero rates are what stop the door.
    s->vel = {0.0f, 0.0f, 0.0f};
    s->spin = {0.0f, 0.0f, 0.0f};
    return -1.0f;
}

// Watches one leaf only. With spin 0.05 from angle 0, tick 31 gives 1.55 and tick 32 gives 1.6,
// which passes 1.565; that call returns 1, and open makes later ones return 0.
s32 left_door_step(left_door_state* door, f32 angle_a) {
    door->leaf_a = angle_a;
    if (door->open || angle_a <= kDoorStop) return 0;
    door->leaf_a = kDoorRest;
    door->open = 1;
    return 1;
}

f32 p_open_left_door() {
    qxproc_sleep(100.0f);
    qxsobj* a = hall_part(hol_left_bgnd_obj, HALL_LEFT_LEAF_A);
    qxsobj* b = hall_part(hol_left_bgnd_obj, HALL_LEFT_LEAF_B);
    if (!a || !b) return -1.0f;
    spin(a, {0.0f, 0.05f, 0.0f});
    spin(b, {0.0f, -0.05f, 0.0f});
    left_door_state door = {};
    while (!left_door_step(&door, a->ang.y)) qxproc_sleep(1.0f);
    snd_req(SND_HALL_DOOR_KNOCK);
    // The leaves have overshot by up to one step, so both are pulled back to exact mirrored rest
    // angles.
    rest(a, {a->ang.x, kDoorRest, a->ang.z});
    rest(b, {b->ang.x, -kDoorRest, b->ang.z});
    return -1.0f;
}

void trap_door_start(trap_door_state* door) {
    *door = {0.02f, 0.005f, 0.0f, 0, 0, 0};
}

// Speed grows each tick like a fall toward the stop. The first arrival past 1.565 rebounds at
// -0.11, the second at -0.11 * 0.78 = -0.0858, the third at about -0.0669; the fourth sets open.
// The above flag makes one arrival count once, however many ticks the door spends past the stop.
s32 trap_door_step(trap_door_state* door, f32 angle) {
    if (door->open) return 0;
    if (angle <= kDoorStop) {
        door->above = 0;
        door->speed += door->growth;
        return 0;
    }
    if (door->above) {
        door->speed += door->growth;
        return 0;
    }
    door->above = 1;
    // Three rebounds, each with its knock; the next arrival at the stop leaves it open.
    if (door->knocks >= 3) {
        door->open = 1;
        door->speed = 0.0f;
        return 0;
    }
    ++door->knocks;
    door->growth = 0.0052f;
    door->speed = door->knocks == 1 ? -0.11f : door->rebound * 0.78f;
    door->rebound = door->speed;
    return 1;
}

f32 p_open_trap_door() {
    qxsobj* s = hall_part(bgnd_obj, HALL_TRAP_DOOR);
    if (!s) return -1.0f;
    qxproc_sleep(53.3f);
    trap_door_state door;
    trap_door_start(&door);
    spin(s, {door.speed, 0.0f, 0.0f});
    for (;;) {
        qxproc_sleep(1.0f);
        if (trap_door_step(&door, s->ang.x)) snd_req(SND_HALL_DOOR_KNOCK);
        if (door.open) break;
        s->spin.x = door.speed;
    }
    rest(s, {kDoorRest, s->ang.y, s->ang.z});
    return -1.0f;
}

// ---- the camera's flight ----

f32 p_do_scripted_camera_move() {
    const s32 n = hall_animation_of_mode(mode_of_play);
    const s32 ticks = camera_move_ticks_of_mode(mode_of_play);
    const auto* anim = n >= 0 ? static_cast<const qxa_hdr*>(bgnd_animations[n]) : nullptr;
    if (!anim || !camera_obj || !camera_mat) return -1.0f;
    // The recording moves this rig, starting at the camera's own position, and the loop copies the
    // rig to the camera each tick.
    qxobj* rig = load_model(HALL_CAMERA_RIG_ART, OID_CAMERA_RIG);
    if (!rig) return -1.0f;
    rig->pos = camera_obj->pos;
    rig->ang = camera_obj->ang;
    rig->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    insert_fgnd_qxobj(rig);
    update_qxobj(rig);
    if (!build_bones_tbl(rig, hol_cam_bones_tbl) || rig->num_bones < 1) {
        destroy_qxobj(rig);
        return -1.0f;
    }
    qxpdata_anim* player = nullptr;
    if (!create_qxproc_anim(PID_ANIM, p_animate, &player) || !player) {
        destroy_qxobj(rig);
        return -1.0f;
    }
    qxitem_set(&player->obj, &rig->header);
    // Movement goes to the rig object at full weight and not to its root, since the loop reads
    // rig->pos.
    set_root_and_obj_movement_weights(player, 0.0f, 1.0f);
    set_anim_script(player, anim, 35);
    player->cur.rate = 1.0f;

    // The loop writes the camera's matrix itself, so the object system must not move the camera or
    // rebuild it from stored angles.
    camera_obj->motion_flags = u8(camera_obj->motion_flags &
                                  ~(QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS | QXOBJ_POS_DIRTY |
                                    QXOBJ_SPIN | QXOBJ_ANG_ALWAYS | QXOBJ_ANG_DIRTY));
    RwMatrix base;
    // A half turn around y with a slight pitch of 0.06, combined with the rig's root rotation
    // every tick.
    const RwV3d base_angles = {0.06f, 3.1415927f, 0.0f};
    YXZ_angles_to_RwMatrix(&base_angles, &base);
    for (s32 t = 0; t < ticks; ++t) {
        RwMatrix root = {};
        gxQuatQuatToMat(&root, &rig->bones[0].q_obj);
        RwMatrix turned;
        mat_x_mat(&turned, &base, &root);
        camera_obj->pos = rig->pos;
        camera_mat->right = turned.right;
        camera_mat->up = turned.up;
        camera_mat->at = turned.at;
        camera_mat->pos = rig->pos;
        camera_mat->flags &= ~QX_MATRIX_IDENTITY;
        RwFrameUpdateObjects(camera_obj->frame);
        qxproc_sleep(1.0f);
    }
    return -1.0f;
}

// ---- the lights ----

f32 hall_light_rate() {
    return 0.01f + frand(0.07f);
}

// At an end the radius holds for one tick and the rate changes sign: with 1.97, rate 0.05 and
// maximum 2.0, the next value 2.02 is refused, 1.97 is returned and shrinking starts on the
// following tick.
f32 light_radius_step(msel_light_item* light, f32 radius) {
    const f32 next = radius + light->rate;
    if (light->rate > 0.0f) {
        if (next >= light->max_radius) {
            light->rate = -hall_light_rate();
            return radius;
        }
        return next;
    }
    if (next <= light->min_radius) {
        light->rate = hall_light_rate();
        return radius;
    }
    return next;
}

f32 modeselect_point_light_effect() {
    static light_def lights[NUM_HALL_LIGHTS];
    for (s32 i = 0; i < NUM_HALL_LIGHTS; ++i) {
        lights[i] = hol_pt_light;
        lights[i].position = light_positions[i];
        msel_light_item& item = msel_light_items[i];
        qxobj* carrier = load_light(&lights[i], &hol_plight_list, nullptr);
        qxitem_set(&item.item, carrier ? &carrier->header : nullptr);
        item.max_radius = 2.0f;
        item.min_radius = 1.5f;
        item.rate = hall_light_rate();
    }
    for (;;) {
        for (msel_light_item& item : msel_light_items) {
            auto* carrier = reinterpret_cast<qxobj*>(qxitem_get(&item.item));
            qxx_rplight* holder = carrier ? find_qxx_rplight_in_obj(carrier) : nullptr;
            // One missing light, whether it failed to load or has since gone, ends the flicker for
            // all six.
            if (!holder || !holder->light) return -1.0f;
            RpLightSetRadius(holder->light,
                             light_radius_step(&item, RpLightGetRadius(holder->light)));
        }
        qxproc_sleep(1.0f);
    }
}

void do_light_move() {
    static constexpr RwV3d ends[2] = {{-2.2f, 2.7f, 17.5f}, {2.2f, 2.7f, 17.5f}};
    for (s32 i = 0; i < 2; ++i) {
        // Entries 4 and 5 are both defined at x 2; entry 4 crosses to x -2.2 and entry 5 goes to
        // 2.2, both at z 17.5. An empty entry is skipped.
        auto* carrier = reinterpret_cast<qxobj*>(qxitem_get(&msel_light_items[4 + i].item));
        if (!carrier) continue;
        carrier->pos = ends[i];
        carrier->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(carrier);
    }
}
