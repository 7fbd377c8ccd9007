// Bleeding: the region scripts, the bleed records of p_bleed that start trickles on the path
// triangles nearest the hit bone, and the bleed effects of p_pfx_bleed, one per (bone, art id),
// whose trickles run along their paths in the bone's frame and drip off at the end.
#include "effects/blood.h"

#include "assets/section.h"
#include "effects/blood_drops.h"
#include "kernel/jqMem.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- scripts ----

const bleed_parms bleed_parms_std = {96, 2.0f, 0.058f, -0.05f, {255.0f, 255.0f, 255.0f, 255.0f}, 0};

// Each step starts one trickle of up to 16 particles. A next of 20 makes p_bleed take the
// following step 20 runs later, so the four-step script starts trickles at 0, 20, 40 and 60.
#define BLD_STEP(r, next) {r, &bleed_parms_std, 1, 16, next}
#define BLD_REGION_SCRIPTS(r)                                                                      \
    {BLD_STEP(r, 20), BLD_STEP(r, -1), BLD_STEP(r, 20), BLD_STEP(r, 20), BLD_STEP(r, 20),           \
     BLD_STEP(r, -1)}
const bld_script_step bld_scripts[NUM_BLOOD_REGIONS][BLD_STEPS_PER_REGION] = {
    BLD_REGION_SCRIPTS(0), BLD_REGION_SCRIPTS(1), BLD_REGION_SCRIPTS(2), BLD_REGION_SCRIPTS(3),
    BLD_REGION_SCRIPTS(4), BLD_REGION_SCRIPTS(5), BLD_REGION_SCRIPTS(6), BLD_REGION_SCRIPTS(7),
    BLD_REGION_SCRIPTS(8), BLD_REGION_SCRIPTS(9)};
#undef BLD_REGION_SCRIPTS
#undef BLD_STEP

const bld_script_step* bld_script_of(s32 region, bool four) {
    if (region < 0 || region >= NUM_BLOOD_REGIONS) return nullptr;
    return &bld_scripts[region][four ? 2 : 0];
}

s32 bld_step_index(const bld_script_step* step) {
    const bld_script_step* first = &bld_scripts[0][0];
    const std::ptrdiff_t i = step - first;
    return step && i >= 0 && i < NUM_BLOOD_REGIONS * BLD_STEPS_PER_REGION ? s32(i) : -1;
}

const bld_script_step* bld_step_of(s32 index) {
    if (index < 0 || index >= NUM_BLOOD_REGIONS * BLD_STEPS_PER_REGION) return nullptr;
    return &bld_scripts[0][0] + index;
}

namespace {
constexpr s32 kPathsPerRecord = NUM_BLOOD_REGIONS + NUM_SWEAT_PATHS;
}

// Ten blood paths come before six sweat paths, so the second fighter's sweat path 2 is 16 + 10 + 2
// = 28. A path outside both records, such as one in a source set, gives -1, and obj_spawn_bld then
// makes nothing.
s32 bld_path_code(const bloodpath* path) {
    for (s32 r = 0; r < 2; ++r) {
        plyr_bld_data& b = _qxpdata_plyrs[r].blood;
        if (path >= b.blood_paths && path < b.blood_paths + NUM_BLOOD_REGIONS)
            return r * kPathsPerRecord + s32(path - b.blood_paths);
        if (path >= b.sweat_paths && path < b.sweat_paths + NUM_SWEAT_PATHS)
            return r * kPathsPerRecord + NUM_BLOOD_REGIONS + s32(path - b.sweat_paths);
    }
    return -1;
}

// The inverse of bld_path_code: 28 / 16 is fighter 1, 28 % 16 is 12, and 12 - 10 is sweat path 2.
bloodpath* bld_path_of(s32 code) {
    if (code < 0 || code >= 2 * kPathsPerRecord) return nullptr;
    plyr_bld_data& b = _qxpdata_plyrs[code / kPathsPerRecord].blood;
    const s32 p = code % kPathsPerRecord;
    return p < NUM_BLOOD_REGIONS ? &b.blood_paths[p] : &b.sweat_paths[p - NUM_BLOOD_REGIONS];
}

// ---- processes ----

qxitem bleed_proc_item = {};
qxitem bleed_pfx_proc_item = {};
s32 bleed_medium_counter = 0;
s32 bleed_small_counter = 0;

qxitem p1_acid_smoke_item = {};
qxitem p2_acid_smoke_item = {};
qxlist bleed_fall_pfx_list = nullptr;
qxlist bleed_splat_pfx_list = nullptr;
qxlist bleed_print_pfx_list = nullptr;

// Call it before bleed_startup, which fills the two items cleared here. While they are clear,
// queue_bleed and new_bleed_pfx do nothing. The list heads are only dropped; nothing on them is
// freed.
void bleed_init() {
    qxitem_clear(&bleed_proc_item);
    qxitem_clear(&bleed_pfx_proc_item);
    bleed_fall_pfx_list = nullptr;
    bleed_splat_pfx_list = nullptr;
    bleed_print_pfx_list = nullptr;
    bleed_fall_landings = 0; // each fight's first landing splats kind 8
}

void bleed_startup() {
    const u8 flags = 0;
    if (qxproc* p = get_qxproc_nostack(&flags))
        if ((p = create_qxproc(PRIORITY_BLEED, p, PID_BLEED, p_bleed, nullptr)))
            qxitem_set(&bleed_proc_item, &p->header);
    if (qxproc* p = get_qxproc_nostack(&flags))
        if ((p = create_qxproc(PRIORITY_PFX_BLEED, p, PID_PFX_BLEED, p_pfx_bleed, nullptr)))
            qxitem_set(&bleed_pfx_proc_item, &p->header);
}

namespace {

qxproc* live_proc(const qxitem& item) {
    return reinterpret_cast<qxproc*>(qxitem_get(&item));
}

qxobj* live_obj(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

bool hidden(const qxobj* obj) {
    return obj->state_flags & QXOBJ_HIDDEN;
}

// The bleeding fighter's object when bleeding may start on him.
qxobj* bleeding_obj(qxpdata_plyr* r) {
    // Whether the object is hidden is left to p_bleed, which looks when the countdown runs out.
    if (!r || !blood_gate_open(BLOOD_GATE_BLEEDING) || !r->blood.blood_surface.polys) return nullptr;
    return live_obj(r->obj);
}

// Adds one delayed script start to p_bleed's list. The path comes from the bleeding fighter r, the
// art from source, and r must not be null.
void queue_bleed(qxpdata_plyr* r, qxobj* obj, s32 region, bool four, s32 countdown, s32 hit_bone,
                 qxpdata_plyr* source) {
    qxproc* p = live_proc(bleed_proc_item);
    if (!p) return;
    bleed_record* b = reinterpret_cast<bleed_record*>(get_qxpdata_generic(sizeof(bleed_record)));
    if (!b) return;
    qxitem_set(&b->obj, &obj->header);
    b->step = bld_script_of(region, four);
    b->blood = &r->blood;
    b->hit_bone = hit_bone;
    b->art_id = get_art_id_by_blood_type(source, BLOOD_KIND_TRICKLE);
    b->source = source;
    b->countdown = countdown;
    if (!qx_insert(&b->header, &p->data_list)) qxhdr_destroy(&b->header);
}

struct region_start {
    s32 region;
    bool four;
};

// Each set has seven regions, one of them with the four-step script, so one call queues 6 * 2 + 4
// = 16 steps.
const region_start kMediumSets[3][7] = {
    {{BLD_ARMFRONT_L, false}, {BLD_FRONT_L, true}, {BLD_SIDE_L, false}, {BLD_ARMBACK_L, false},
     {BLD_ARMFRONT_R, false}, {BLD_SIDE_R, false}, {BLD_BACK_R, false}},
    {{BLD_ARMFRONT_L, false}, {BLD_SIDE_L, false}, {BLD_BACK_L, false}, {BLD_ARMFRONT_R, false},
     {BLD_FRONT_R, true}, {BLD_BACK_R, false}, {BLD_ARMBACK_R, false}},
    {{BLD_ARMFRONT_L, true}, {BLD_FRONT_L, false}, {BLD_BACK_L, false}, {BLD_ARMBACK_L, false},
     {BLD_FRONT_R, false}, {BLD_SIDE_R, false}, {BLD_ARMBACK_R, false}},
};
const s32 kSmallSets[3][4] = {
    {BLD_ARMFRONT_L, BLD_BACK_L, BLD_FRONT_R, BLD_ARMBACK_R},
    {BLD_FRONT_L, BLD_FRONT_R, BLD_ARMBACK_L, BLD_SIDE_R},
    {BLD_ARMFRONT_L, BLD_SIDE_L, BLD_ARMFRONT_R, BLD_BACK_R},
};

s32 next_set(s32 c) {
    return c >= 2 ? 0 : c + 1;
}

} // namespace

// The groups are not symmetric: a hit at 3 accepts bones 0, 1 and 2, but a hit at 0 does not
// accept 3. An unlisted hit bone accepts only itself.
bool bld_bone_in_hit_group(s32 hit, s32 bone) {
    if (bone == hit) return true;
    auto any = [bone](std::initializer_list<s32> l) {
        return std::find(l.begin(), l.end(), bone) != l.end();
    };
    switch (hit) {
    case 0: case 3: return any({0, 1, 2});
    case 6: case 9: case 13: return any({3, 6, 12, 14, 15, 17, 18, 19});
    case 15: case 18: return any({18, 20});
    case 16: return any({9, 13});
    case 17: case 19: return any({19, 21});
    case 20: case 22: case 24: return any({22, 24});
    case 21: case 23: case 25: return any({23, 25});
    default: return false;
    }
}

void plyr_bleed_large_ext(qxpdata_plyr* r, s32 hit_bone, qxpdata_plyr* source) {
    qxobj* obj = bleeding_obj(r);
    if (!obj) return;
    // Countdowns of 1, 3, 5 and so on up to 19 spread the ten starts over p_bleed's runs instead
    // of making them all in one.
    for (s32 region = 0; region < NUM_BLOOD_REGIONS; ++region)
        queue_bleed(r, obj, region, true, 1 + 2 * region, hit_bone, source);
}

void plyr_bleed_medium_cycle(qxpdata_plyr* r, s32 hit_bone) {
    qxobj* obj = bleeding_obj(r);
    if (!obj) return;
    // The counter is visible to other files, so it is clamped before it indexes the sets. It moves
    // on only when bleeding is allowed, so a refused call does not skip a set.
    const s32 c = std::clamp(bleed_medium_counter, 0, 2);
    for (s32 i = 0; i < 7; ++i)
        queue_bleed(r, obj, kMediumSets[c][i].region, kMediumSets[c][i].four, 1 + 2 * i, hit_bone, r);
    bleed_medium_counter = next_set(c);
}

void plyr_bleed_small_cycle_ext(qxpdata_plyr* r, s32 hit_bone, qxpdata_plyr* source) {
    qxobj* obj = bleeding_obj(r);
    if (!obj) return;
    const s32 c = std::clamp(bleed_small_counter, 0, 2);
    for (s32 i = 0; i < 4; ++i)
        queue_bleed(r, obj, kSmallSets[c][i], false, 1 + 2 * i, hit_bone, source);
    bleed_small_counter = next_set(c);
}

// Starts at once at target 9 of the two front paths, with no record queued, so the script lends
// only its first step's settings and no later step follows. A path with fewer than ten targets
// gives nothing.
void plyr_bleed_mouth(qxpdata_plyr* r) {
    qxobj* obj = bleeding_obj(r);
    if (!obj) return;
    const u32 art_id = get_art_id_by_blood_type(r, BLOOD_KIND_TRICKLE);
    for (s32 region : {BLD_FRONT_L, BLD_FRONT_R})
        obj_spawn_bld(obj, nullptr, 2, bld_script_of(region, true), &r->blood.blood_paths[region],
                      9, nullptr, art_id, r);
}

f32 p_bleed() {
    qxproc* self = aproc;
    if (!self) return 1.0f;
    qxwalk w;
    for (qxptr* n = first_qxptr(&self->data_list); n; n = w.next()) {
        // This must come before the record is handled, since the record may be destroyed below and
        // the walk still has to go on.
        w.visit(n);
        bleed_record* b = reinterpret_cast<bleed_record*>(n->object);
        if (--b->countdown > 0) continue;
        qxobj* obj = live_obj(b->obj);
        const bld_script_step* step = b->step;
        bld_surface& s = b->blood->blood_surface;
        if (!obj || hidden(obj) || !step || !s.polys) {
            qxhdr_destroy(&b->header);
            continue;
        }
        bloodpath* path = &b->blood->blood_paths[step->region];
        s32 j = 0;
        // Finds the first target along the path whose bone belongs to the hit group; with none,
        // this region does not bleed for this hit.
        while (j < path->num_targets && !bld_bone_in_hit_group(b->hit_bone, s.polys[path->targets[j]].bone))
            ++j;
        if (j == path->num_targets) {
            qxhdr_destroy(&b->header);
            continue;
        }
        obj_spawn_bld(obj, nullptr, step->batches, step, path, j, nullptr, b->art_id, b->source);
        if (step->next_delay >= 0) {
            b->countdown = step->next_delay;
            // The last step of each script has a delay of -1, which keeps this from running on
            // into the next script.
            b->step = step + 1;
        } else {
            qxhdr_destroy(&b->header);
        }
    }
    return 1.0f;
}

// ---- bleed effects ----

namespace {

bleed_particle* particle_at(pfx_instance* inst, s32 i) {
    return reinterpret_cast<bleed_particle*>(inst->prop_memory + std::ptrdiff_t(i) * inst->prop_stride);
}
RwV3d* position_at(pfx_instance* inst, s32 frame, s32 i) {
    const pfx_render_frame& f = inst->frames[frame];
    return reinterpret_cast<RwV3d*>(f.position + std::ptrdiff_t(i) * f.stride);
}
f32* cell_at(pfx_instance* inst, s32 frame, s32 i) {
    const pfx_render_frame& f = inst->frames[frame];
    return reinterpret_cast<f32*>(f.cell + std::ptrdiff_t(i) * f.stride);
}

RwV3d add_scaled(const RwV3d& a, const RwV3d& v, f32 k) {
    return {a.x + v.x * k, a.y + v.y * k, a.z + v.z * k};
}

// The target's polygon, when the path and index name one.
const bld_poly* target_poly(const bloodpath* path, s32 index) {
    if (!path || !path->surface || !path->surface->polys || index < 0 || index >= path->num_targets)
        return nullptr;
    const s32 t = path->targets[index];
    return t >= 0 && t < path->surface->num_tris ? &path->surface->polys[t] : nullptr;
}

// Makes the effect for one bone and art id and puts it on two lists: the process's, where
// p_pfx_bleed finds it to run, and the bone's, where find_bone_pfx finds it to add trickles.
pfx* new_bleed_pfx(qxobj* obj, s32 bone, u32 art_id, const bleed_parms* parms, qxpdata_plyr* r) {
    qxproc* owner = live_proc(bleed_pfx_proc_item);
    if (!owner) return nullptr;
    pfx* e = nullptr;
    pfx_create_raw_userdata(0, sizeof(bleed_particle), parms->capacity,
                            PFXRM_POSITION | PFXRM_CELL, 0, nullptr, 0, nullptr, &e);
    if (!e) return nullptr;
    if (!qx_insert(&e->header, &owner->data_list)) {
        qxhdr_destroy(&e->header);
        return nullptr;
    }
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(r), art_id);
    pfx_bind_render_to_obj_bone(e, obj, bone);
    e->user[2].u = art_id;
    e->user[3].p = const_cast<bleed_parms*>(parms);
    e->user[PFX_USER_REC].p = r;
    inst->global_size = parms->size;
    pfx_native_set_rgba(&inst->rgba, parms->rgba[0], parms->rgba[1], parms->rgba[2], parms->rgba[3]);
    inst->z_nudge = parms->z_nudge;
    inst->flipbook.cells_shown = 16;
    inst->flipbook.ticks = 16;
    // A quarter of the texture each way makes a 4 by 4 sheet, matching the 16 cells above.
    inst->cell_w = inst->cell_h = 0.25f;
    inst->iflags |= PFXI_GLOBAL_SIZE | PFXI_INSTANCE_COLOR;
    qx_insert(&e->header, &obj->bones[bone].pfx_list);
    return e;
}

} // namespace

// Bone and art id alone decide the match, so trickles with other parms join the effect and take
// the size, colour and capacity it was made with.
pfx* find_bone_pfx(qxobj* obj, s32 bone, u32 art_id) {
    if (!obj || !obj->bones || bone < 0 || bone >= obj->num_bones) return nullptr;
    qxlist* list = &obj->bones[bone].pfx_list;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n)) {
        pfx* e = reinterpret_cast<pfx*>(n->object);
        if (n->object->vtbl == &vtbl_pfx && e->user[2].u == art_id) return e;
    }
    return nullptr;
}

// Adds particles to the effect of the triangle's bone, making the effect if needed, and returns
// how many. With a parent it continues that trickle; without one it begins a new one at start, or
// at a random point in the triangle when start is null. A bad target, step or path, or a full
// effect, gives 0.
s32 obj_spawn_bld(qxobj* obj, const bleed_particle* parent, s32 batches,
                  const bld_script_step* step, bloodpath* path, s32 index, const RwV3d* start,
                  u32 art_id, qxpdata_plyr* r) {
    const bld_poly* poly = target_poly(path, index);
    const s32 path_code = bld_path_code(path);
    if (!obj || !poly || !step || !step->parms || path_code < 0 || poly->bone >= obj->num_bones)
        return 0;
    const bleed_parms* parms = step->parms;
    pfx* e = find_bone_pfx(obj, poly->bone, art_id);
    if (!e) e = new_bleed_pfx(obj, poly->bone, art_id, parms, r);
    if (!e) return 0;
    pfx_instance* inst = &e->instance;
    const s32 chain = step->chain_length < 0 ? 1 : step->chain_length;
    // With spacing 2 and game speed 1 the particle waits 1: its first walk in do_pfx_bleed uses up
    // the wait, and its second starts the successor.
    const f32 first_delay = parms->spacing >= game_speed ? parms->spacing - game_speed : 0.0f;
    s32 made = 0;
    for (s32 batch = 0; batch < batches; ++batch) {
        // -1 makes the head 0 after the increment; a child goes on from its parent's number, and
        // with a chain of 16 the last is 15.
        s32 sequence = parent ? parent->sequence : -1;
        bleed_particle* before = nullptr;
        // One particle for each spacing that fits into this tick: spacing 2 gives one at game
        // speed 1 and two at game speed 4.
        for (f32 acc = 0.0f; acc < game_speed; acc += parms->spacing) {
            if (inst->live_count >= inst->capacity) break;
            if (++sequence >= chain) break;
            const s32 i = inst->live_count++;
            bleed_particle* p = particle_at(inst, i);
            *p = {};
            p->sequence = sequence;
            p->delay = first_delay;
            p->step = bld_step_index(step);
            p->path = path_code;
            p->path_index = index;
            for (s32 k = 0; k < 3; ++k)
                p->w[k] = parent ? parent->w[k] : frand(1.0f);
            RwV3d* pos = position_at(inst, inst->cur_frame, i);
            if (start) {
                *pos = *start;
            } else {
                // The bias keeps the start off the triangle's rim. At 0.7, weights 0, 1, 1 give
                // corner 0 a share of 0.7 / 4.1, about 0.17.
                const f32 bias = path->weight_bias;
                const f32 a = p->w[0] + bias, b = p->w[1] + bias, c = p->w[2] + bias;
                const f32 sum = a + b + c;
                const RwV3d* k = poly->corners;
                *pos = {(a * k[0].x + b * k[1].x + c * k[2].x) / sum,
                        (a * k[0].y + b * k[1].y + c * k[2].y) / sum,
                        (a * k[0].z + b * k[1].z + c * k[2].z) / sum};
            }
            // The particle made just before already has its successor in p, so only the last of
            // the batch can start another later.
            if (before) before->flags |= BLEED_SUCCESSOR;
            if (sequence >= chain - 1) p->flags |= BLEED_SUCCESSOR;
            bld_chain_cell_origin(chain, sequence, cell_at(inst, inst->cur_frame, i));
            if (parent) {
                p->velocity = parent->velocity;
                p->travel = parent->travel;
            } else {
                obj_set_bld_vel(obj, pos, p);
            }
            before = p;
            ++made;
            // acc would never grow with a spacing of 0, so one particle has to end the loop.
            if (parms->spacing <= 0.0f) break;
        }
    }
    if (e->wake_tick == exec_tick_ctr) pfx_frame_end(inst);
    return made;
}

// Aims a particle at a point on the edge into the next target and sets its velocity and the ticks
// it will take. Returns 0 when the trickle should stop: no target or edge, too steep a climb, or
// too near the floor. pos is in the bone's frame.
s32 obj_set_bld_vel(qxobj* obj, const RwV3d* pos, bleed_particle* p) {
    const bloodpath* path = bld_path_of(p->path);
    const bld_poly* poly = target_poly(path, p->path_index);
    const s32 e = poly ? path->edges[p->path_index] : -1;
    if (!poly || e < 0 || e > 2 || !obj || poly->bone >= obj->num_bones) {
        p->velocity = {0.0f, 0.0f, 0.0f};
        p->travel = 0.0f;
        return 0;
    }
    const RwV3d& a = poly->corners[e];
    const RwV3d& b = poly->corners[(e + 1) % 3];
    // With bias 0.7 and weights 0 and 1, corner a gets 0.7 / 2.4, about 0.29, so the aim stays
    // clear of the edge's ends.
    const f32 wa = p->w[0] + path->weight_bias, wb = p->w[1] + path->weight_bias;
    const RwV3d aim = {(wa * a.x + wb * b.x) / (wa + wb), (wa * a.y + wb * b.y) / (wa + wb),
                       (wa * a.z + wb * b.z) / (wa + wb)};
    const RwV3d d = {aim.x - pos->x, aim.y - pos->y, aim.z - pos->z};
    const f32 len = length_v3(&d);
    f32 speed = path->base_speed + p->w[2] * path->speed_spread;
    calc_bone_world_mat(obj, poly->bone);
    const RwMatrix& world = obj->bones[poly->bone].world;
    RwV3d dw, pw;
    v3_x_mat(&dw, &d, &world);
    v3_x_mat(&pw, pos, &world);
    s32 flows = 1;
    if (len > 1e-7f) {
        const f32 up = dw.y;
        const f32 slope = up / len;
        // For an unscaled bone, slope runs from -1 straight down to 1 straight up. Straight down
        // doubles the speed, level leaves it, and the minimum of 0.001 keeps the division by speed
        // below from meeting zero.
        speed = std::max(speed * (1.0f - slope), 0.001f);
        if (up > 0.0f) {
            speed *= 0.35f;
            // With w[0] at 0.1 a slope above 0.2 stops the trickle; from 0.5 up no slope does.
            if (slope > 2.0f * p->w[0]) flows = 0;
        }
        p->velocity = {d.x * speed / len, d.y * speed / len, d.z * speed / len};
        // At most 30 ticks pass before do_pfx_bleed aims again, so a slow trickle still answers to
        // the body's movement.
        p->travel = std::min(len / speed, 30.0f);
    } else {
        // Already at the aim point: across at the next step.
        p->velocity = {0.0f, 0.0f, 0.0f};
        p->travel = 0.0f;
    }
    if (world.pos.y + pw.y < 0.2f) flows = 0;
    // The weights are mixed, not drawn anew, so particles that share them take the same turns.
    // Weights 0.6, 0.7, 0.5 become 0.3, 0.2, 0.8.
    p->w[0] += p->w[1];
    if (p->w[0] >= 1.0f) p->w[0] -= 1.0f;
    p->w[1] += p->w[2];
    if (p->w[1] >= 1.0f) p->w[1] -= 1.0f;
    p->w[2] += p->w[0];
    if (p->w[2] >= 1.0f) p->w[2] -= 1.0f;
    return flows;
}

namespace {

// Converts a point of bone `from`'s frame into bone `to`'s, through object space.
bool rebase(qxobj* obj, s32 from, s32 to, const RwV3d* in, RwV3d* out) {
    const RwMatrix* a = obj->bones[from].objmat;
    const RwMatrix* b = obj->bones[to].objmat;
    if (!a || !b) return false;
    RwMatrix inv;
    if (!RwMatrixInvert(&inv, b)) return false;
    RwV3d object_space;
    p3_x_mat(&object_space, in, a);
    p3_x_mat(out, &object_space, &inv);
    return true;
}

void drip(qxobj* obj, pfx* e, s32 bone, const bleed_particle* p, const RwV3d* pos) {
    const bleed_parms* parms = static_cast<const bleed_parms*>(e->user[3].p);
    if (parms && parms->no_drip) return;
    calc_bone_world_mat(obj, bone);
    const qxbone& b = obj->bones[bone];
    RwV3d v;
    v3_x_mat(&v, &p->velocity, &b.world);
    // The drop takes half the sum of the trickle's and the bone's velocities, with a small push
    // down. pos stays in the bone's frame; the bound matrix goes with it.
    v = {0.5f * (v.x + b.velocity.x), 0.5f * (v.y + b.velocity.y) - 0.002f,
         0.5f * (v.z + b.velocity.z)};
    spawn_bld_fall(nullptr, 1, &standard_bld_fall_pfx_parms, pos, e->bound_matrix, &v, e->user[2].u,
                   static_cast<qxpdata_plyr*>(e->user[PFX_USER_REC].p));
}

} // namespace

// Walks one effect's trickles from the previous frame to the current one. A particle waits, starts
// its successor, moves, and when its travel is used up aims again, crosses into the next target,
// passes to another bone's effect, or ends. Particles added during the run lie after the old ones
// and are not walked until the next, having no previous position yet.
void do_pfx_bleed(pfx* e) {
    qxobj* obj = live_obj(e->render_obj);
    if (!obj) {
        // What it is drawn on has gone: this effect ends, the others bleed on.
        qxhdr_destroy(&e->header);
        return;
    }
    apdata = &e->header;
    pfx_pre_wake(aproc);
    pfx_instance* inst = &e->instance;
    if (hidden(obj) || inst->live_count <= 0) {
        pfx_post_sleep(aproc);
        qxhdr_destroy(&e->header);
        return;
    }
    const u32 art_id = e->user[2].u;
    qxpdata_plyr* r = static_cast<qxpdata_plyr*>(e->user[PFX_USER_REC].p);
    const s32 cur = inst->cur_frame, prev = inst->prev_frame;
    const f32 gs = game_speed;
    s32 added = 0;
    // Spawns may land in this effect or another: count this one's growth.
    auto spawn = [&](const bleed_particle* parent, const bld_script_step* step, bloodpath* path,
                     s32 index, const RwV3d* at) {
        const s32 before = inst->live_count;
        obj_spawn_bld(obj, parent, 1, step, path, index, at, art_id, r);
        added += inst->live_count - before;
    };
    s32 i = 0;
    auto kill = [&] {
        // Fills the gap with the last particle. An old one is read from the previous frame and i
        // stays, so it is walked next. With five old and one new, killing 1 moves the new one to 1
        // and leaves 2 to 4 to walk.
        const s32 last = --inst->live_count;
        if (i == last) return;
        std::memcpy(particle_at(inst, i), particle_at(inst, last), sizeof(bleed_particle));
        if (added > 0) {
            // The moved particle is new: it keeps its place in the current frame, unwalked.
            *position_at(inst, cur, i) = *position_at(inst, cur, last);
            std::memcpy(cell_at(inst, cur, i), cell_at(inst, cur, last), 2 * sizeof(f32));
            --added;
            ++i;
        } else {
            *position_at(inst, prev, i) = *position_at(inst, prev, last);
            std::memcpy(cell_at(inst, prev, i), cell_at(inst, prev, last), 2 * sizeof(f32));
        }
    };
    while (i < inst->live_count - added) {
        bleed_particle* p = particle_at(inst, i);
        RwV3d* was = position_at(inst, prev, i);
        RwV3d* now = position_at(inst, cur, i);
        std::memcpy(cell_at(inst, cur, i), cell_at(inst, prev, i), 2 * sizeof(f32));
        if (p->delay > 0.0f) {
            p->delay -= gs;
            *now = *was;
            ++i;
            continue;
        }
        bloodpath* path = bld_path_of(p->path);
        const bld_script_step* step = bld_step_of(p->step);
        const bld_poly* poly = target_poly(path, p->path_index);
        if (!poly || !step) {
            kill();
            continue;
        }
        if (!(p->flags & BLEED_SUCCESSOR)) {
            p->flags |= BLEED_SUCCESSOR;
            // The successor starts where its parent stood before moving. It copies the parent's
            // data before any new aim, so both follow the same course.
            const RwV3d from = *was;
            spawn(p, step, path, p->path_index, &from);
            p = particle_at(inst, i);
        }
        *now = add_scaled(*was, p->velocity, gs);
        p->travel -= gs;
        if (p->travel >= 0.0f) {
            ++i;
            continue;
        }
        bool flows = false;
        const s32 edge = path->edges[p->path_index];
        if (edge >= 0 && edge <= 2) {
            const f32* plane = poly->edge_plane[edge];
            // Still inside by more than 0.0005, for instance because the travel was cut at 30
            // ticks, so it aims at the same edge again.
            if (plane[0] * now->x + plane[1] * now->y + plane[2] * now->z + 0.0005f < plane[3]) {
                flows = obj_set_bld_vel(obj, now, p);
            } else {
                const s32 next = p->path_index + 1;
                const bld_poly* np = target_poly(path, next);
                // A target whose edge is -1 is not entered. With edges 1, 0, -1 the trickle
                // crosses into the second target and ends at that one's far edge, where the head
                // drips.
                if (np && path->edges[next] != -1) {
                    p->path_index = next;
                    if (np->bone == poly->bone) {
                        flows = obj_set_bld_vel(obj, now, p);
                    } else {
                        // Across into another bone: the head goes on in that bone's effect with
                        // fresh weights; the rest of the trickle ends here.
                        if (p->sequence == 0) {
                            RwV3d moved;
                            if (rebase(obj, poly->bone, np->bone, now, &moved))
                                spawn(nullptr, step, path, next, &moved);
                        }
                        kill();
                        continue;
                    }
                }
            }
        }
        if (flows) {
            ++i;
            continue;
        }
        // Only the head drips, so a trickle of 16 lets fall one drop. This must come before kill,
        // which overwrites the particle.
        if (p->sequence == 0) drip(obj, e, poly->bone, p, now);
        kill();
    }
    pfx_post_sleep(aproc);
}

f32 p_pfx_bleed() {
    qxproc* self = aproc;
    if (!self) return 1.0f;
    qxwalk w;
    for (qxptr* n = first_qxptr(&self->data_list); n; n = w.next()) {
        // Visited first because do_pfx_bleed may destroy the effect.
        w.visit(n);
        if (n->object->vtbl == &vtbl_pfx) do_pfx_bleed(reinterpret_cast<pfx*>(n->object));
    }
    return 1.0f;
}
