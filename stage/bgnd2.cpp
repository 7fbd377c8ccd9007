/*
 * Hides arena walls according to where the camera stands and turns, and supplies the small steps
 * arena start functions use for parts, fog, props and animated onlookers. start_hide_walls clears
 * the marks of one wall table and hands it to a process; p_hide_walls then tests the rows against
 * the camera, and set_wall touches a part only when its mark changes. The marks live in the global
 * tables, so is_torch_hidden and is_drum_hidden answer without looking at the scene. The part
 * helpers work on bgnd_obj, so the arena model must be loaded first; without it bgnd_part gives
 * null.
 */
#include "stage/bgnd2.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/zyp.h"
#include "fight/collision.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwCamera.h"
#include "render/display.h"
#include "render/qx_transl.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

namespace {

// Keeps the normal flat (y 0) and starts the row as shown. The threshold is the cosine of an
// angle: 0.5 hides within 60 degrees of the normal, 0.75 within about 41.
constexpr wall_hider_row wall(u32 part, f32 x, f32 z, f32 threshold) {
    return {part, {x, 0.0f, z}, threshold, 0};
}

} // namespace

// Row order matters here: is_torch_hidden reads row 0 (part 0xF) by index.
wall_hider_row lt_wall_hider_table[4] = {
    wall(0xF, 0, 1, 0.75f), wall(0x10, 0, 1, 0.5f), wall(0x19, 0, 1, 0.75f), wall(0x1A, 0, 1, 0.75f)};
wall_hider_row ye_wall_hider_table[15] = {
    wall(0x32, -1, 0, 0.75f), wall(0x33, 0, -1, 0.75f), wall(0x34, 0, -1, 0.75f),
    wall(0x35, 0, 1, 0.75f),  wall(0x36, 0, 1, 0.75f),  wall(0x37, -1, 0, 0.75f),
    wall(0x46, 1, 0, 0.75f),  wall(0x14, 0, -1, 0.75f), wall(0x15, 0, 1, 0.75f),
    wall(0x16, -1, 0, 0.75f), wall(0x17, -1, 0, 0.75f), wall(0x1A, 0, -1, 0.75f),
    wall(0x1B, 0, 1, 0.75f),  wall(0x1C, -1, 0, 0.75f), wall(0x1D, -1, 0, 0.75f)};
// Row 5 must stay the drum, part 0x14 (20), because is_drum_hidden reads it by index.
wall_hider_row drum_wall_hider_table[7] = {
    wall(0xE, 0.5f, 0.86f, 0.5f),       wall(0xB, -0.28f, 0.96f, 0.5f),
    wall(0xC, -0.94f, -0.34f, 0.53f),   wall(0x28, -0.866f, 0.5f, 0.707f),
    wall(0x29, -0.98f, -0.208f, 0.707f), wall(0x14, 1, 0, 0.5f),
    wall(0xD, 0, -1, 0.5f)};
wall_hider_row ls_wall_hider_table[7] = {
    wall(0x10, 0.707f, -0.707f, 0.6f), wall(0x12, 0.707f, -0.707f, 0.6f),
    wall(0x15, 0.707f, 0.707f, 0.6f),  wall(0x13, 0.707f, 0.707f, 0.6f),
    wall(0x8, 0.707f, -0.707f, 0.6f),  wall(0x16, 0.707f, 0.707f, 0.6f),
    wall(0x14, 1, 0, 0.5f)};
wall_hider_row ruins_wall_hider_table[4] = {
    wall(0x1, 0, 1, 0.75f), wall(0x2, 0, -1, 0.75f), wall(0x3, 1, 0, 0.75f), wall(0x4, 1, 0, 0.75f)};
wall_hider_row portal_wall_hider_table[8] = {
    wall(0x4, -0.58f, 0.81f, 0.5f), wall(0x5, -0.82f, 0.57f, 0.5f), wall(0x6, -0.82f, -0.57f, 0.5f),
    wall(0x7, -0.58f, -0.81f, 0.5f), wall(0x8, 0.58f, -0.81f, 0.5f), wall(0x9, 0.82f, -0.57f, 0.5f),
    wall(0xA, 0.82f, 0.57f, 0.5f),   wall(0xB, 0.58f, 0.81f, 0.5f)};
wall_hider_row df_wall_hider_table[16] = {
    wall(0x2, 1, 0, 0.75f),          wall(0x3, 0.866f, 0.5f, 0.6f),   wall(0x4, 0.707f, 0.707f, 0.6f),
    wall(0x5, 0.5f, 0.866f, 0.6f),   wall(0x6, 0, 1, 0.75f),          wall(0x7, -0.5f, 0.866f, 0.6f),
    wall(0x8, -0.707f, 0.707f, 0.6f), wall(0x9, -0.866f, 0.5f, 0.6f), wall(0xA, -1, 0, 0.75f),
    wall(0xB, -0.866f, -0.5f, 0.6f), wall(0xC, -0.707f, -0.707f, 0.6f), wall(0xD, -0.5f, -0.866f, 0.6f),
    wall(0xE, 0, -1, 0.75f),         wall(0xF, 0.5f, -0.866f, 0.6f),  wall(0x10, 0.707f, -0.707f, 0.6f),
    wall(0x11, 0.866f, -0.5f, 0.6f)};
wall_hider_row hide_objects_table[27] = {
    wall(0x1, 0.55f, 0.83f, 0.75f),   wall(0x2, 0.98f, 0.2f, 0.75f),   wall(0x3, 0.55f, -0.83f, 0.75f),
    wall(0x4, -0.55f, -0.83f, 0.75f), wall(0x5, -0.98f, 0.2f, 0.75f),  wall(0x6, -0.55f, 0.83f, 0.75f),
    wall(0x7, 0, -1, 0.75f),          wall(0x8, 0, -1, 0.75f),         wall(0x9, 0, -1, 0.75f),
    wall(0xA, 0, -1, 0.75f),          wall(0xB, 0, -1, 0.75f),         wall(0xE, -0.92f, -0.38f, 0.75f),
    wall(0xF, 0.92f, -0.38f, 0.75f),  wall(0x14, 0, 1, 0.5f),          wall(0x15, 0, 1, 0.75f),
    wall(0x16, -0.55f, 0.83f, 0.75f), wall(0x17, -0.83f, 0.55f, 0.75f), wall(0x18, -0.98f, 0.2f, 0.75f),
    wall(0x19, -0.92f, -0.38f, 0.75f), wall(0x1A, -0.55f, -0.83f, 0.75f), wall(0x1B, 0, -1, 0.5f),
    wall(0x1C, 0, -1, 0.75f),         wall(0x1D, 0.55f, -0.83f, 0.75f), wall(0x1E, 0.92f, -0.38f, 0.75f),
    wall(0x1F, 0.98f, 0.2f, 0.75f),   wall(0x20, 0.83f, 0.55f, 0.75f), wall(0x21, 0.55f, 0.83f, 0.75f)};

// Distances are squared: 196 stands for 14 units and 100 for 10. The last number must match the
// length of the table beside it, as p_hide_walls trusts it as its loop bound.
const wall_hider_set wall_hider_sets[8] = {
    {9, lt_wall_hider_table, 196, 4},       {12, ye_wall_hider_table, 196, 15},
    {4, drum_wall_hider_table, 100, 7},     {14, ls_wall_hider_table, 100, 7},
    {15, ruins_wall_hider_table, 100, 4},   {10, portal_wall_hider_table, 100, 8},
    {3, df_wall_hider_table, 100, 16},      {24, hide_objects_table, 100, 27}};

// The anim kind is not made here: it gives null and also clears *data, so a caller testing its
// data pointer does not pick up a stale one.
qxproc* start_bgnd_proc(const bgnd_proc_kind& kind, qxproc_code code, u32 size, qxhdr** data) {
    switch (kind.stack) {
    case bgnd_stack::tiny:
        return create_qxproc_generic_tinystack(kind.pid, kind.priority, code, size, data);
    case bgnd_stack::big:
        return create_qxproc_generic_bigstack(kind.pid, kind.priority, code, size, data);
    case bgnd_stack::anim:
        break;
    }
    if (data) *data = nullptr;
    return nullptr;
}

namespace {

void show_wall(u32 part_id, bool hidden) {
    if (!bgnd_obj) return;
    qxsobj* s = obj_create_sobj_by_id(bgnd_obj, part_id);
    if (!s) return;
    if (hidden)
        hide_sobj(s);
    else
        unhide_sobj(s);
}

// Acts only on a change, so the part is looked up once per switch and not on every run. The mark
// changes even when show_wall finds no arena object or part.
void set_wall(wall_hider_row* row, bool hidden) {
    if ((row->hidden != 0) == hidden) return;
    row->hidden = hidden ? 1 : 0;
    show_wall(row->part_id, hidden);
}

} // namespace

f32 p_hide_walls() {
    qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item));
    qxpdata_hide_walls* d = reinterpret_cast<qxpdata_hide_walls*>(apdata);
    if (!cam || !d || !d->table) return -1.0f;
    const RwV3d& p = cam->pos;
    // Squared distance from the arena's origin, height included, which saves a square root. A
    // camera at (6, 3, 10) gives 36 + 9 + 100 = 145: inside a limit of 196, outside one of 100.
    const f32 d2 = p.x * p.x + p.y * p.y + p.z * p.z;
    const RwV3d ahead = {0.0f, 0.0f, 1.0f};
    RwV3d view;
    // Only the yaw counts; tilting the camera up or down does not change which walls are hidden.
    rotate_xz(&view, &ahead, cam->ang.y);
    for (s32 i = 0; i < d->count; ++i) {
        wall_hider_row* row = &d->table[i];
        // Close to the centre every row is set to shown, rather than skipped, so walls hidden on
        // an earlier run come back. A distance equal to the limit goes on to the angle test.
        if (d2 < d->dist2) {
            set_wall(row, false);
            continue;
        }
        // With view (0.707, 0, 0.707) and normal (0, 0, 1) the dot product is 0.707: a wall with
        // threshold 0.5 is hidden, one with 0.75 stays shown. The normals must be about unit
        // length for the threshold to work as a cosine.
        const f32 dot = view.x * row->normal.x + view.y * row->normal.y + view.z * row->normal.z;
        set_wall(row, dot >= row->threshold);
    }
    return 1.0f;
}

qxproc* start_hide_walls(const wall_hider_set& set) {
    qxhdr* data = nullptr;
    qxproc* p = start_bgnd_proc(PROC_HIDE_WALLS, p_hide_walls, sizeof(qxpdata_hide_walls), &data);
    if (!p || !data) return p;
    qxpdata_hide_walls* d = reinterpret_cast<qxpdata_hide_walls*>(data);
    // The arena's parts are all shown when it loads: marks left by an earlier visit would keep
    // its walls from being hidden.
    for (s32 i = 0; i < set.count; ++i) set.rows[i].hidden = 0;
    // The rows are shared, not copied, so the marks the process sets are the ones the
    // is_..._hidden queries read.
    d->table = set.rows;
    d->dist2 = set.dist2;
    d->count = set.count;
    return p;
}

s32 is_torch_hidden() {
    return lt_wall_hider_table[0].hidden;
}

// Gives the mark p_hide_walls last set; it keeps its value after the process ends, until
// start_hide_walls clears the table again.
s32 is_drum_hidden() {
    return drum_wall_hider_table[5].hidden;
}

// Shaped as a callback for RpGeometryForAllMaterials: returning the material lets the walk go on
// to the next one, where null would stop it.
RpMaterial* material_set_texture(RpMaterial* material, void* texture) {
    RpMaterialSetTexture(material, static_cast<RwTexture*>(texture));
    return material;
}

s32 push_walls_back(qxhdr* sobj, u32) {
    reinterpret_cast<qxsobj*>(sobj)->sort_bias = 1500.0f;
    return 1;
}

// Only the fourth float, the radius, is scaled: a factor of 0.5 halves the zone's reach and leaves
// its centre alone.
danger_zone* add_bgnd_danger_zone(RpAtomic* atomic, s32 type, s32 view_test, f32 factor) {
    danger_zone* zone = add_background_danger_zone(atomic, type, view_test);
    if (zone) zone->shape.f[3] *= factor;
    return zone;
}

// The zone's result is ignored: if it is refused, the sub-object still goes through the
// translucency sort at its bias.
void fade_bgnd_sobj(qxsobj* s, f32 bias, f32 factor) {
    if (!s || !s->atomic) return;
    InsertTranslAtomic(s->atomic);
    s->sort_bias = bias;
    add_bgnd_danger_zone(s->atomic, 1, 1, factor);
}

qxsobj* bgnd_part(u32 part_id) {
    return bgnd_obj ? obj_create_sobj_by_id(bgnd_obj, part_id) : nullptr;
}

// Uses the find call, unlike bgnd_part, so that asking about a part never makes its sub-object. A
// missing part counts as not hidden.
s32 bgnd_part_hidden(u32 part_id) {
    const qxsobj* s = bgnd_obj ? obj_find_sobj_by_id(bgnd_obj, part_id) : nullptr;
    return s && s->atomic && !(RpAtomicGetFlags(s->atomic) & rpATOMICRENDER) ? 1 : 0;
}

void set_part_sort_bias(u32 part_id, f32 bias) {
    if (qxsobj* s = bgnd_part(part_id)) s->sort_bias = bias;
}

void set_part_render_flags(u32 part_id, u8 set, u8 clear) {
    // Clearing comes last, so a bit named in both masks ends up off: flags 0x01 with set 0x06 and
    // clear 0x02 give 0x05.
    if (qxsobj* s = bgnd_part(part_id)) s->render_flags = static_cast<u8>((s->render_flags | set) & ~clear);
}

ani_texture_control* part_wiff(u32 part_id, u32 art, const char* texture) {
    return replace_sobj_texture_with_wiff(bgnd_part(part_id), art, texture);
}

void set_bgnd_fog(f32 r, f32 g, f32 b, f32 a, f32 density, f32 distance, s32 type) {
    fog_color_real[0] = r;
    fog_color_real[1] = g;
    fog_color_real[2] = b;
    fog_color_real[3] = a;
    fog_density = density;
    fog_distance = distance;
    fog_type = type;
    turn_fog_on();
}

void set_bgnd_far_clip(f32 far_clip) {
    if (Camera) RwCameraSetFarClipPlane(Camera, far_clip);
}

qxobj* place_bgnd_prop(u32 art, u32 oid, bool translucent, RwV3d pos, f32 yaw, u8 motion_flags,
                       u32 light_mask) {
    qxobj* o = translucent ? load_model_transl(art, oid) : load_model(art, oid);
    if (!o) return nullptr;
    insert_fgnd_qxobj(o);
    o->pos = pos;
    o->ang = {0.0f, yaw, 0.0f};
    // Position and angles are written straight into the object, so the dirty bits must be raised
    // here for the change to be noticed. The caller's flags are added to those already set, while
    // the light mask replaces the old one.
    o->motion_flags |= static_cast<u8>(QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY | motion_flags);
    o->light_mask = light_mask;
    return o;
}

// The sub-objects must be made before the walk, since the match is found by comparing their
// atomics with the model's first one.
qxsobj* prop_first_part(qxobj* obj) {
    if (!obj) return nullptr;
    obj_create_sobjs(obj);
    RpAtomic* first = obj_get_1st_atomic(obj);
    for (qxptr* n = first_qxptr(&obj->sobj_list); n && first; n = next_qxptr(n))
        if (auto* s = reinterpret_cast<qxsobj*>(n->object); s->atomic == first) return s;
    return nullptr;
}

// The closing 0 is not a tag id but ends the list; build_bones_tbl is given no length.
const s32 onlooker_bones[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};

// If the bones or the process fail, null is returned but nothing here removes the model already
// placed. With a null anim the player is returned with no script set, and the caller has to start
// one.
qxpdata_anim* start_onlooker(u32 art, u32 oid, RwV3d pos, f32 yaw, const qxa_hdr* anim) {
    qxobj* o = place_bgnd_prop(art, oid, false, pos, yaw, 0, 1);
    if (!o || !build_bones_tbl(o, onlooker_bones)) return nullptr;
    qxpdata_anim* p = nullptr;
    if (!create_qxproc_anim(PID_ANIM, p_animate, &p) || !p) return nullptr;
    qxitem_set(&p->obj, &o->header);
    if (anim) {
        // The random start keeps onlookers that share an animation from moving in step. Setting
        // the low frame to 0 keeps the frames before that start in the range: after a start at 14,
        // frames 0 to 13 are still included.
        set_anim_script_frame(p, anim, 0x20, static_cast<f32>(randu0(21)));
        p->cur.lo_frame = 0.0f;
        p->cur.rate = 0.25f;
    }
    return p;
}

// With a high frame of 60, frame 49 leaves 11 and gives -1, while frame 50 leaves 10 and starts
// the cross-fade. The pick may be the animation already playing. n is tested before its cast to
// unsigned, where a negative count would turn huge.
s32 onlooker_next_idle(qxpdata_anim* player, const qxa_hdr* const* anims, s32 n) {
    if (!player || n <= 0 || player->cur.hi_frame - player->cur.frame > 10.0f) return -1;
    const s32 i = static_cast<s32>(randu0(static_cast<u32>(n)));
    transition_to_anim_script(player, anims[i], 0x20, 0.025f);
    player->cur.rate = 0.25f;
    return i;
}

// Writes all n slots, so out must have room for them. Places past the end of bgnd_animations
// become null instead of being read: starting two before the end with n 3 gives two entries and
// one null.
void copy_bgnd_animations(const qxa_hdr** out, u32 first, u32 n) {
    for (u32 i = 0; i < n; ++i)
        out[i] = first + i < BGND_ANIMATION_ENTRIES
                     ? static_cast<const qxa_hdr*>(bgnd_animations[first + i])
                     : nullptr;
}

// The arenas' own dressing comes with their families; until then an arena is its model, lights
// and collision data.
void start_ladder(const bgnd_data*) {}
