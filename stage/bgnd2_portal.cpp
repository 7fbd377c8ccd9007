// The portal (a floating head and a rocking boat in the void, lamps that face the camera and
// lightning that flashes the arena's lights) and the dragonfly's back (mountains passing below
// and bobbing with the wing beat, swaying fire trails, a bird crossing the sky).
#include "stage/bgnd2.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/zyp_clouds.h"
#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpLight.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/uvscrollgcn.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "rig/morph.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>

// Builds two arenas and runs what moves in them. Each start function loads or finds its objects,
// starts the processes and fills their data; a process then works from apdata, returning the ticks
// until its next run or -1 to end. Loaded objects are held as qxitem handles and resolved anew on
// each run, while the head and boat parts are plain pointers into the arena model. On the
// dragonfly one wing-beat animation sets the pace for the mountains and the fire trails, so it is
// created first and its frame is read by both.
extern const qx_file_info sec_dragonfly_anims;

namespace {

constexpr u8 kPlaced = QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
constexpr f32 kWingPhase = 0.020944f; // 2 pi / 300: one wing beat
constexpr f32 kWingOffset = 2.35619f; // 3 pi / 4

void scroll_part(u32 part, f32 u1, f32 v1, f32 u2 = 0.0f, f32 v2 = 0.0f) {
    if (bgnd_obj && bgnd_part(part)) start_sobj_uv_scroll(bgnd_obj, part, u1, v1, u2, v2);
}

// Null once the object is gone. A pointer from here is good only until the next sleep, so fetch it
// again afterwards.
qxobj* item_obj(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

// The bird's wings beat between their raised and lowered shapes, once every 40 frames.
const morph_key df_bird_fly1_keys[] = {
    {0, 0, 1, 0.0f}, {12, 0, 1, 1.0f}, {26, 0, 1, 0.35f}, {40, 0, 1, 0.0f}};

// The wing-beat frame, or -1 when the wing beat is gone.
f32 wing_frame(const qxitem* wing_beat) {
    auto* p = reinterpret_cast<qxpdata_anim*>(qxitem_get(wing_beat));
    return p ? p->cur.frame : -1.0f;
}

} // namespace

const morph_script df_bird_fly1_script = {3, df_bird_fly1_keys};

const portal_lamp portal_lamp_data[NUM_PORTAL_LAMPS] = {
    {4, 8.63f, 1.5f, -12.12f},  {5, 12.19f, 1.5f, -8.46f},  {6, 12.19f, 1.5f, 8.46f},
    {7, 8.63f, 1.5f, 12.12f},   {8, -8.63f, 1.5f, 12.12f},  {9, -12.19f, 1.5f, 8.46f},
    {10, -12.19f, 1.5f, -8.46f}, {11, -8.63f, 1.5f, -12.12f},
};

// The last two numbers are the wrap step and limit: beyond x = 2475 a mountain goes back 6000. The
// rows share one speed and one step, so the spacing holds along the loop. A row may start beyond
// the limit: 5200 becomes -800 on the first run of p_move_mountains.
const mountain_row mountain_data_table[NUM_MOUNTAINS] = {
    {0x3016, 0xFD0007, {5200, -154, -20}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x3017, 0xFD0009, {4500, -154, -650}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x3018, 0xFD0006, {4600, -154, 550}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x3019, 0xFD0009, {3450, -154, 650}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x301A, 0xFD0006, {3450, -154, -550}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x301B, 0xFD0003, {2650, -154, -193}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x301C, 0xFD0005, {1150, -154, 0}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x301D, 0xFD0004, {0, -254, 175}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x3026, 0xFD0008, {0, -154, -1000}, {0.75f, 0, 0}, {0, 0, 0}, -6000, 2475},
    {0x3027, 0xFD0008, {2200, -154, 1000}, {0.75f, 0, 0}, {0, kQxPi, 0}, -6000, 2475},
};
const mountain_row dragonfly_sky_data = {0x3024, 0xFD0011, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0};
const dragonfly_torch_row dragonfly_torch[2] = {{{-18.5f, 8.3f, -20}, 0xFD000A, 0xFD000E},
                                                {{-18.5f, 8.3f, 20}, 0xFD000B, 0xFD000F}};
// Set once the bird has called in the current crossing, cleared when it wraps.
s32 dragonfly_bird_sound_played = 0;

// ---- arena 10 ----

f32 p_portal_head() {
    auto* d = reinterpret_cast<qxpdata_portal_swing*>(apdata);
    if (!d) return -1.0f;
    // Wrapped counters keep the phase small. The two periods differ, so height (17 to 23) and z
    // (-5 to 5) drift against each other and the path repeats only after 23780 ticks.
    d->i = (d->i + 1) % 580;
    d->j = (d->j + 1) % 820;
    const f32 y = 20.0f + 3.0f * std::sin(2.0f * kQxPi * static_cast<f32>(d->i) / 580.0f);
    const f32 z = 5.0f * std::sin(2.0f * kQxPi * static_cast<f32>(d->j) / 820.0f);
    // No dirty flag is needed, since start_portal gave these parts QXOBJ_POS_ALWAYS.
    for (qxsobj* s : d->part)
        if (s) {
            s->pos.y = y;
            s->pos.z = z;
        }
    return 1.0f;
}

f32 p_portal_boat() {
    auto* d = reinterpret_cast<qxpdata_portal_swing*>(apdata);
    qxsobj* boat = d ? d->part[0] : nullptr;
    if (!boat || !bgnd_obj) return -1.0f;
    d->i = (d->i + 1) % 240;
    const f32 a = 2.0f * kQxPi * static_cast<f32>(d->i) / 240.0f;
    boat->pos.y = -6.89f + 0.5f * std::sin(a);
    // The tilt about x runs 30 degrees, or 20 of the 240 ticks, ahead of the height: it peaks at i
    // = 40, the height at i = 60. The sway about z has its own period of 360, so the whole motion
    // repeats after 720 ticks.
    boat->ang.x = 0.1309f * std::sin(a + 0.5236f);
    d->j = (d->j + 1) % 360;
    boat->ang.z = 0.0655f * std::sin(2.0f * kQxPi * static_cast<f32>(d->j) / 360.0f);
    // Its frame takes the angles every tick, the height only when marked.
    boat->motion_flags |= QXOBJ_POS_DIRTY;
    return 1.0f;
}

namespace {

void flash_portal_lights(const RwRGBAReal& c) {
    if (portal_direct_light_ptr) RpLightSetColor(portal_direct_light_ptr, &c);
    if (portal_char_direct_light_ptr) RpLightSetColor(portal_char_direct_light_ptr, &c);
}

} // namespace

// One run is one strike: wait for the lights, show the bolt, flash, move the bolt for next time,
// hide it. The return value then sets a pause of at least 300 ticks. Both bolts run this code with
// their own data but share the two lights.
f32 p_portal_lightning() {
    auto* d = reinterpret_cast<qxpdata_portal_lightning*>(apdata);
    if (!d) return -1.0f;
    // The arena may be set up before its lights exist. Polls every 5 ticks while neither is there.
    while (!qxitem_get(&portal_direct_light_obj_item) && !qxitem_get(&portal_char_direct_light_obj_item))
        qxproc_sleep(5.0f);
    qxobj* bolt = item_obj(&d->bolt);
    if (!portal_direct_light_ptr || !portal_char_direct_light_ptr || !bolt) return -1.0f;
    // The animation is rewound so that each strike shows the bolt from its first frame; a bolt
    // without a texture control still flashes.
    if (d->texture) {
        set_ani_texture_frame(d->texture, 0);
        set_ani_texture_framerate(d->texture, 0.25f);
    }
    unhide_obj(bolt);
    pan_snd_req(1277 + randu0(2), get_pan_value(&bolt->pos));
    const RwRGBAReal white = {1, 1, 1, 1};
    // The lights return to this fixed colour, not to a saved one, so it has to match the arena's
    // normal lighting.
    const RwRGBAReal normal = {0.41f, 0.57f, 0.74f, 1};
    // White, normal, white for 8, 8 and 4 ticks: the flashing lasts 20 ticks in total.
    const struct {
        const RwRGBAReal* colour;
        f32 ticks;
    } flashes[3] = {{&white, 8}, {&normal, 8}, {&white, 4}};
    for (const auto& f : flashes) {
        flash_portal_lights(*f.colour);
        qxproc_sleep(f.ticks);
        // Ending in a flash would leave the lights white for good: they go back first.
        if (!qxitem_get(&portal_direct_light_obj_item)) {
            flash_portal_lights(normal);
            return -1.0f;
        }
    }
    flash_portal_lights(normal);
    // Twenty ticks have passed in sleep, so the earlier pointer may be stale.
    bolt = item_obj(&d->bolt);
    if (!bolt) return -1.0f;
    // Moving and hiding happen with no sleep between them, so the jump is not seen. The first
    // bolt, for example, lands around x = 0 with a range of 150 and around z = -200 with a range
    // of 100.
    bolt->pos.x = sfrand(d->x_range);
    bolt->pos.z = d->z_base + sfrand(d->z_range);
    bolt->ang.z = sfrand(0.785f);
    bolt->motion_flags |= kPlaced;
    hide_obj(bolt);
    return 300.0f + static_cast<f32>(randu0(300));
}

void start_portal(const bgnd_data*) {
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    set_part_sort_bias(25, 100.0f);
    set_part_sort_bias(50, 90.0f);
    set_part_sort_bias(12, 600.0f);
    scroll_part(12, 0.0f, 0.002f);
    scroll_part(20, -0.004f, 0.0f);

    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_PORTAL_HEAD, p_portal_head, sizeof(qxpdata_portal_swing), &data);
    if (auto* d = reinterpret_cast<qxpdata_portal_swing*>(data))
        for (u32 k = 0; k < 2; ++k)
            if (qxsobj* s = bgnd_part(2 + k)) {
                // p_portal_head writes the position every tick without marking it, which works
                // only with this flag.
                s->motion_flags |= QXOBJ_POS_ALWAYS;
                d->part[k] = s;
            }

    for (const portal_lamp& lamp : portal_lamp_data)
        if (qxsobj* s = bgnd_part(lamp.lamp)) {
            s->pos = {lamp.x, lamp.y, lamp.z};
            s->motion_flags |= QXOBJ_POS_DIRTY;
            s->render_flags |= QXSOBJ_BILLBOARD | QXSOBJ_NO_ZWRITE;
        }

    for (const wall_hider_set& set : wall_hider_sets)
        if (set.bgnd == 10) start_hide_walls(set);
    start_pfx_portal_embers();

    if (qxsobj* s = bgnd_part(60)) {
        s->pos = {0, 0, 0};
        s->motion_flags |= QXOBJ_POS_DIRTY;
        s->sort_bias = 1000.0f;
        scroll_part(60, -0.004f, -0.002f, -0.002f, -0.001f);
    }
    set_part_sort_bias(30, 2000.0f);

    const struct {
        f32 x_range, z_base, z_range;
    } bolts[2] = {{150, -200, 100}, {50, -550, 300}};
    for (const auto& b : bolts) {
        qxobj* bolt = load_model(0x1030002, 0x3004);
        if (!bolt) continue;
        bolt->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_POS_ALWAYS;
        insert_fgnd_qxobj(bolt);
        ani_texture_control* texture =
            bolt->clump[0] ? attach_wiff_to_clump_material(18, 0x1030000, bolt->clump[0], "lightning01")
                           : nullptr;
        bolt->pos = {sfrand(b.x_range), 0.0f, b.z_base + sfrand(b.z_range)};
        // Still holds the pointer from the process started before; cleared so that a failed start
        // does not overwrite that data.
        data = nullptr;
        start_bgnd_proc(PROC_PORTAL_LIGHTNING, p_portal_lightning, sizeof(qxpdata_portal_lightning),
                        &data);
        if (auto* d = reinterpret_cast<qxpdata_portal_lightning*>(data)) {
            qxitem_set(&d->bolt, &bolt->header);
            d->texture = texture;
            d->x_range = b.x_range;
            d->z_base = b.z_base;
            d->z_range = b.z_range;
        }
        hide_obj(bolt);
    }

    if (qxsobj* boat = bgnd_part(1)) {
        // The height equals the middle of the swing in p_portal_boat, so change both together; x,
        // z and the heading are set only here.
        boat->pos = {0.0f, -6.89f, 106.0f};
        boat->ang.y = -2.72f;
        boat->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_POS_DIRTY;
        data = nullptr;
        start_bgnd_proc(PROC_PORTAL_BOAT, p_portal_boat, sizeof(qxpdata_portal_swing), &data);
        if (auto* d = reinterpret_cast<qxpdata_portal_swing*>(data)) d->part[0] = boat;
    }

    start_flying_wood();
    start_pfx_clouds_portal();
    start_pfx_debris();
}

// ---- arena 3 ----

f32 p_move_mountains() {
    auto* d = reinterpret_cast<qxpdata_mountains*>(apdata);
    if (!d) return -1.0f;
    const f32 w = wing_frame(&d->wing_beat);
    // A swing of 20 either way, in time with the wings: about -14 at frame 0, -20 at 37.5 and 20
    // at 187.5. Without a wing beat the mountains keep their row's height but still travel and
    // wrap.
    const f32 bob = w < 0.0f ? 0.0f : 20.0f * std::sin(kWingPhase * w - kWingOffset);
    for (const auto& m : d->mountain) {
        qxobj* o = item_obj(&m.obj);
        if (!o || !m.row) continue;
        // Adding the step rather than setting x keeps the overshoot: 2475.5 goes to -3524.5, and
        // the spacing stays exact.
        if (o->pos.x > m.row->wrap_limit) o->pos.x += m.row->wrap_step;
        // Built from the row's height each time, so the bob cannot add up.
        o->pos.y = m.row->pos.y + bob;
        o->motion_flags |= QXOBJ_POS_DIRTY;
    }
    return 1.0f;
}

f32 p_wave_fire() {
    auto* d = reinterpret_cast<qxpdata_wave_fire*>(apdata);
    if (!d) return -1.0f;
    const f32 w = wing_frame(&d->wing_beat);
    // Without a wing beat the trails hold still.
    if (w < 0.0f) return 1.0f;
    // Up to 6 degrees either way, with the same phase as the mountains' bob.
    const f32 z = kQxPi / 30.0f * std::sin(kWingPhase * w - kWingOffset);
    for (const qxitem& item : d->fire)
        if (qxobj* o = item_obj(&item)) o->ang.z = z;
    return 1.0f;
}

f32 p_dragonfly_bird() {
    auto* d = reinterpret_cast<qxpdata_dragonfly_bird*>(apdata);
    if (!d || !item_obj(&d->bird)) return -1.0f;
    for (;;) {
        qxproc_sleep(1.0f);
        qxobj* bird = item_obj(&d->bird);
        if (!bird) return -1.0f;
        if (const morph_pdata* m = d->morph) {
            const f32 e = m->hi_frame;
            // Dividing by e + 1 keeps the last frame from repeating the first: with hi_frame 40 a
            // turn takes 41 frames. The height stays within 4 of base_height; without a morph the
            // bird flies level.
            bird->pos.y = d->base_height + 4.0f * std::sin(2.0f * kQxPi * m->frame / (e + 1.0f) - kWingOffset);
        }
        // One call for each crossing, and only when it passes near the middle. The bird has no
        // speed in z, so a pass outside 20 stays silent to the end.
        if (!dragonfly_bird_sound_played && bird->pos.x > -20.0f && std::fabs(bird->pos.z) < 20.0f) {
            pan_snd_req(1374, get_pan_value(&bird->pos));
            dragonfly_bird_sound_played = 1;
        }
        if (bird->pos.x > 300.0f) {
            // Goes from x = 300 back to -300 on a new line, and the call is armed again.
            bird->pos.x -= 600.0f;
            bird->pos.z = sfrand(80.0f);
            dragonfly_bird_sound_played = 0;
        }
        bird->motion_flags |= QXOBJ_POS_DIRTY;
    }
}

namespace {

// A dragonfly-arena prop set from its row: position, velocity and angles.
void place_from_row(qxobj* o, const mountain_row& row) {
    o->pos = row.pos;
    o->vel = row.vel;
    o->ang = row.ang;
    o->motion_flags |= kPlaced;
    o->light_mask = 0;
}

} // namespace

void start_dragonfly(const bgnd_data*) {
    set_background_color(179, 145, 105, 255);
    load_bgnd_animations(&sec_dragonfly_anims);
    set_bgnd_fog(0.7f, 0.57f, 0.41f, 1.0f, 1.0f, 150.0f, 1);

    // Stays null unless bones, animation and process all come through. The mountains and the sky
    // are then left out, while the fire trails appear but hold still.
    qxpdata_anim* wing_beat = nullptr;
    if (qxobj* fly = load_model_transl(0xFD0010, 0x301E)) {
        insert_fgnd_qxobj(fly);
        const qxa_hdr* anim = nullptr;
        copy_bgnd_animations(&anim, 0, 1);
        if (build_bones_tbl(fly, onlooker_bones) && anim &&
            create_qxproc_anim(PID_ANIM, p_animate, &wing_beat) && wing_beat) {
            qxitem_set(&wing_beat->obj, &fly->header);
            set_anim_script(wing_beat, anim, 0);
        } else {
            wing_beat = nullptr;
        }
        fly->pos = {-0.5f, -2.95f, 0.05f};
        fly->scale = {1.435f, 1.435f, 1.435f};
        fly->motion_flags |= kPlaced | QXOBJ_SCALE;
        fly->light_mask = 0;
        if (qxsobj* s = prop_first_part(fly)) s->render_flags |= QXSOBJ_NO_ZWRITE;
    }

    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    set_part_sort_bias(1, 500.0f);
    for (const wall_hider_set& set : wall_hider_sets)
        if (set.bgnd == 3) start_hide_walls(set);

    qxhdr* data = nullptr;
    if (wing_beat)
        start_bgnd_proc(PROC_MOVE_MOUNTAINS, p_move_mountains, sizeof(qxpdata_mountains), &data);
    if (auto* d = reinterpret_cast<qxpdata_mountains*>(data)) {
        for (s32 i = 0; i < NUM_MOUNTAINS; ++i) {
            const mountain_row& row = mountain_data_table[i];
            qxobj* o = load_model(row.model, row.oid);
            if (!o) continue;
            o->motion_flags |= QXOBJ_VELOCITY | QXOBJ_ANG_ALWAYS;
            insert_fgnd_qxobj(o);
            place_from_row(o, row);
            obj_set_backface_cull(o);
            qxitem_set(&d->mountain[i].obj, &o->header);
            d->mountain[i].row = &row;
            if (row.model == 0xFD0005) {
                const f32 biases[3] = {3000.0f, 2000.0f, 500.0f};
                for (u32 part = 1; part <= 3; ++part)
                    if (qxsobj* s = obj_create_sobj_by_id(o, part)) s->sort_bias = biases[part - 1];
            }
        }
        bgnd_sky_clip_distance = 2100.0f;
        bgnd_sky_obj = load_model(dragonfly_sky_data.model, dragonfly_sky_data.oid);
        if (bgnd_sky_obj) {
            insert_fgnd_qxobj(bgnd_sky_obj);
            if (qxsobj* s = prop_first_part(bgnd_sky_obj)) s->sort_bias = 1000.0f;
            bgnd_sky_obj->motion_flags |= QXOBJ_VELOCITY | QXOBJ_ANG_ALWAYS;
            place_from_row(bgnd_sky_obj, dragonfly_sky_data);
        }
        qxitem_set(&d->wing_beat, &wing_beat->header);
    }

    data = nullptr;
    start_bgnd_proc(PROC_WAVE_FIRE, p_wave_fire, sizeof(qxpdata_wave_fire), &data);
    if (auto* d = reinterpret_cast<qxpdata_wave_fire*>(data)) {
        for (s32 i = 0; i < 2; ++i) {
            const dragonfly_torch_row& row = dragonfly_torch[i];
            qxobj* fire = load_model_transl(row.fire_model, 0x3021);
            if (!fire) continue;
            if (qxsobj* s = prop_first_part(fire)) s->sort_bias = 200.0f;
            fire->pos = row.pos;
            fire->motion_flags |= kPlaced | QXOBJ_ANG_ALWAYS | QXOBJ_VELOCITY;
            insert_fgnd_qxobj(fire);
            if (fire->clump[0]) attach_wiff_to_clump_material(14, 0xFD0000, fire->clump[0], "firetrail01");
            qxitem_set(&d->fire[i], &fire->header);
            if (bgnd_obj) bgnd_obj->light_mask = 0;
            if (qxsobj* s = prop_first_part(fire)) s->render_flags |= QXSOBJ_NO_ZWRITE;
        }
        if (wing_beat) qxitem_set(&d->wing_beat, &wing_beat->header);
    }

    for (const dragonfly_torch_row& row : dragonfly_torch) {
        qxobj* smoke = load_model_transl(row.smoke_model, 0x3022);
        if (!smoke) continue;
        if (qxsobj* s = prop_first_part(smoke)) s->sort_bias = 150.0f;
        smoke->light_mask = 0;
        insert_fgnd_qxobj(smoke);
        const qxa_hdr* anim = nullptr;
        copy_bgnd_animations(&anim, 1, 1);
        qxpdata_anim* p = nullptr;
        // If any step fails the smoke still gets its place and texture below, only without the
        // animation. Both plumes start at frame 275.
        if (build_bones_tbl(smoke, onlooker_bones) && anim && create_qxproc_anim(PID_ANIM, p_animate, &p) && p) {
            qxitem_set(&p->obj, &smoke->header);
            set_anim_script_frame(p, anim, 0, 275.0f);
        }
        smoke->pos = row.pos;
        smoke->motion_flags |= kPlaced | QXOBJ_ANG_ALWAYS;
        if (smoke->clump[0]) attach_wiff_to_clump_material(18, 0xFD0001, smoke->clump[0], "smokey01");
        if (qxsobj* s = prop_first_part(smoke)) s->render_flags |= QXSOBJ_NO_ZWRITE;
    }

    // Flies along x by velocity alone; the process adds the bob, the call and the wrap.
    if (qxobj* bird = place_bgnd_prop(0xFD000D, 0x3036, false, {0, 6, 0}, 0.0f,
                                      QXOBJ_POS_ALWAYS | QXOBJ_VELOCITY | QXOBJ_ANG_ALWAYS, 0)) {
        bird->vel = {1, 0, 0};
        morph_pdata* morph = obj_start_morph(bird, 0, &df_bird_fly1_script, 0);
        data = nullptr;
        start_bgnd_proc(PROC_DRAGONFLY_BIRD, p_dragonfly_bird, sizeof(qxpdata_dragonfly_bird), &data);
        if (auto* d = reinterpret_cast<qxpdata_dragonfly_bird*>(data)) {
            qxitem_set(&d->bird, &bird->header);
            d->base_height = 6.0f;
            d->morph = morph;
        }
    }

    start_pfx_clouds_dragonfly();
}
