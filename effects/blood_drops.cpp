// Falling drops, floor splats and bloody footprints.
#include "effects/blood_drops.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/yzu.h"
#include "kernel/gxMath.h"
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
#include "sound/snd_req.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

// Runs blood from the air to the floor as particle effects, one per art id in each of three lists.
// A spawn finds or makes the effect and appends a particle to its current frame; the effect's
// process then carries particles from the previous frame to the current one. Falling drops form
// chains in which the newest drop spawns its followers, and the first drop of a chain leaves a
// splat when it lands. That landing also wakes a waiting footprint process, which then alternates
// between the feet and leaves prints. Splats and prints share one ageing walk.
const bld_fall_pfx_parms standard_bld_fall_pfx_parms = {384, 16, 0.07f, 160.0f, 0.26f};
const bld_fall_pfx_parms gusher0_bld_fall_pfx_parms = {200, 16, 0.12f, 192.0f, 1.0f};
const bld_fall_pfx_parms gusher1_bld_fall_pfx_parms = {200, 16, 0.09f, 224.0f, 0.67f};

u32 bleed_fall_landings = 0;
// Compared by unsigned subtraction in splat_sound, so the elapsed time stays right when the tick
// counter wraps.
u32 last_splat_sound_tick = 0;

const RwV3d left_foot_offset = {0.0f, 0.0f, -0.03f};
const RwV3d right_foot_offset = {0.0f, 0.0f, -0.03f};

namespace {

// With drag this sets a top falling speed: at game speed 1 a step gives v = 0.99 * (v - 0.0024),
// which settles at about -0.238. Gravity is scaled by the game speed but drag is applied once per
// step, so the balance shifts with speed.
constexpr f32 kGravity = 0.0024f;
constexpr f32 kDrag = 0.99f;
constexpr s32 kLeftFoot = 10;
constexpr s32 kRightFoot = 11;
constexpr u32 kFlatRenderMask = PFXRM_POSITION | PFXRM_ROTATION | PFXRM_COLOR;

// The stride is in bytes, not elements, because the fields of a particle may be interleaved in one
// buffer. The widening to ptrdiff_t comes before the multiplication, so a large offset does not
// overflow 32 bits.
template <class T>
T* at(u8* base, s32 stride, s32 i) {
    return reinterpret_cast<T*>(base + std::ptrdiff_t(i) * stride);
}
template <class T>
T* prop(pfx_instance* inst, s32 i) {
    return at<T>(inst->prop_memory, inst->prop_stride, i);
}
RwV3d* pos_at(pfx_instance* inst, s32 frame, s32 i) {
    return at<RwV3d>(inst->frames[frame].position, inst->frames[frame].stride, i);
}
f32* cell_at(pfx_instance* inst, s32 frame, s32 i) {
    return at<f32>(inst->frames[frame].cell, inst->frames[frame].stride, i);
}
u8* colour_at(pfx_instance* inst, s32 frame, s32 i) {
    return at<u8>(inst->frames[frame].color, inst->frames[frame].stride, i);
}
f32* rot_at(pfx_instance* inst, s32 frame, s32 i) {
    return at<f32>(inst->frames[frame].rotation, inst->frames[frame].stride, i);
}
f32* size_at(pfx_instance* inst, s32 frame, s32 i) {
    return at<f32>(inst->frames[frame].size, inst->frames[frame].stride, i);
}

qxpdata_plyr* record_of(const pfx* e) {
    return static_cast<qxpdata_plyr*>(e->user[PFX_USER_REC].p);
}

// The vtable is compared before the cast because the item yields a generic header; an empty item
// or another kind of object gives null.
qxobj* live_obj(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// The art id in user[2] is the whole key. Two fighters with the same art therefore share one
// effect, which keeps the record and parameters of whichever call created it. Destroyed effects
// can still be in the list and are passed over.
pfx* find_listed(qxlist* list, u32 art_id) {
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_pfx) {
            pfx* e = reinterpret_cast<pfx*>(n->object);
            if (!(e->flags & PFX_DESTROYED) && e->user[2].u == art_id) return e;
        }
    return nullptr;
}

// A raw effect of the kind with its own process, textured and listed; 0 when it cannot be made.
pfx* new_listed(qxlist* list, u32 user_bytes, s32 capacity, u32 render_mask, u32 pid,
                f32 (*routine)(), u32 art_id, qxpdata_plyr* r) {
    pfx* e = nullptr;
    qxproc* p = pfx_create_raw_userdata(0, user_bytes, capacity, render_mask, 0, nullptr, pid,
                                        routine, &e);
    if (!p || !e) return nullptr;
    // An effect outside the list could not be found again by its art id, so a failed insert gives
    // up the new process and reports failure.
    if (!qx_insert(&e->header, list)) {
        qxhdr_destroy(&p->header);
        return nullptr;
    }
    if (r)
        set_pfx_texture(&e->instance, get_shared_art_section_for_plyr_pdata(r), art_id);
    else
        zol_pfx_set_texture(&e->instance, art_id);
    // This is the key find_listed searches for; without it each spawn would make another effect.
    e->user[2].u = art_id;
    e->sort_bias = -500.0f;
    return e;
}

// Fixes the quad's axes to world X and Z. Height is Y here, so the particle lies on the floor
// instead of turning to the camera.
void lie_flat(pfx_instance* inst) {
    inst->iflags |= PFXI_FIXED_AXES;
    const f32 axes[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    std::memcpy(inst->fixed_axes, axes, sizeof axes);
}

// The parameters take effect at creation. A later call with the same art but other parameters gets
// the existing effect, with its old size, alpha and capacity. The pointer itself is kept for the
// drop walk, so the parameters must outlive the effect.
pfx* fall_pfx(u32 art_id, const bld_fall_pfx_parms* parms, qxpdata_plyr* r) {
    if (pfx* e = find_listed(&bleed_fall_pfx_list, art_id)) return e;
    pfx* e = new_listed(&bleed_fall_pfx_list, sizeof(fall_drop), parms->capacity,
                        PFXRM_POSITION | PFXRM_CELL, PID_BLEED_FALL, p_pfx_bleed_fall, art_id, r);
    if (!e) return nullptr;
    pfx_instance* inst = &e->instance;
    e->user[3].p = const_cast<bld_fall_pfx_parms*>(parms);
    e->user[PFX_USER_REC].p = r;
    inst->flipbook.cells_shown = 16;
    inst->flipbook.ticks = 16;
    // A quarter in each direction makes a 4 by 4 sheet of 16 cells, which matches the origins from
    // bld_chain_cell_origin.
    inst->cell_w = inst->cell_h = 0.25f;
    inst->iflags |= PFXI_GLOBAL_SIZE | PFXI_INSTANCE_COLOR;
    inst->global_size = parms->size;
    pfx_native_set_rgba(&inst->rgba, 255.0f, 255.0f, 255.0f, parms->alpha);
    return e;
}

// Size is a per-particle field here because splats grow one by one; prints use one global size
// instead.
pfx* splat_pfx(u32 art_id, qxpdata_plyr* r) {
    if (pfx* e = find_listed(&bleed_splat_pfx_list, art_id)) return e;
    pfx* e = new_listed(&bleed_splat_pfx_list, sizeof(splat_particle), BLEED_SPLAT_CAPACITY,
                        kFlatRenderMask | PFXRM_SIZE, PID_BLEED_SPLAT, p_pfx_bleed_splat, art_id, r);
    if (e) lie_flat(&e->instance);
    return e;
}

pfx* print_pfx(u32 art_id, qxpdata_plyr* r) {
    if (pfx* e = find_listed(&bleed_print_pfx_list, art_id)) return e;
    pfx* e = new_listed(&bleed_print_pfx_list, sizeof(print_particle), BLEED_PRINT_CAPACITY,
                        kFlatRenderMask, PID_BLEED_PRINT, p_pfx_bleed_print, art_id, r);
    if (!e) return nullptr;
    if (qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc))) p->flags |= QXPROC_GAME_SPEED;
    lie_flat(&e->instance);
    e->instance.iflags |= PFXI_GLOBAL_SIZE;
    e->instance.global_size = 0.33f;
    return e;
}

// Spawns from another process reach the current frame after the effect has already been drawn
// into this tick's count: publish it again.
void publish_if_advanced(pfx* e) {
    if (e->wake_tick == exec_tick_ctr) pfx_frame_end(&e->instance);
}

// Lets spawn_bld_splat tell the fighter's blood art from other art, which the splat gate does not
// hold back.
bool is_blood_art_of(const qxpdata_plyr* r, u32 art_id) {
    for (s32 k = 0; k < NUM_BLOOD_KINDS; ++k)
        if (get_art_id_by_blood_type(r, k) == art_id) return true;
    return false;
}

void splat_sound() {
    // The random part is drawn again on each call, so the wait between sounds varies, with 25
    // ticks as the minimum. A splat that comes too early stays silent and does not restart the
    // wait.
    const u32 gap = 25u + randu0(75);
    if (exec_tick_ctr - last_splat_sound_tick < gap) return;
    snd_req(SPLAT_SOUND_FIRST + randu0(5));
    last_splat_sound_tick = exec_tick_ctr;
}

void land(pfx* e, const RwV3d* where) {
    qxpdata_plyr* r = record_of(e);
    // The parity of the landing counter alternates two neighbouring splat kinds. The counter is
    // global, so the alternation runs across all effects, not per fighter.
    const s32 kind = (bleed_fall_landings++ & 1) ? BLOOD_KIND_SPLAT + 1 : BLOOD_KIND_SPLAT;
    const s32 limit = 32 + randu0(160);
    const f32 target = 0.15f + frand(0.4f);
    spawn_bld_splat(get_art_id_by_blood_type(r, kind), r, where, nullptr, limit, 0.1f, target, 0.15f);
    if (!r) return;
    qxproc* feet = reinterpret_cast<qxproc*>(qxitem_get(&r->blood.footprint_proc));
    // Only a process still in its waiting routine is moved on. One already stepping between the
    // feet is left alone, since a transfer would restart it at the right foot.
    if (feet && feet->code == p_foot_print_wait) xfer_proc(feet, p_right_foot_print);
}

// Moves particle `from`'s user bytes and its record of the frame into place `to`.
void move_particle(pfx_instance* inst, s32 frame, s32 from, s32 to) {
    std::memcpy(prop<u8>(inst, to), prop<u8>(inst, from), size_t(inst->prop_stride));
    const pfx_render_frame& f = inst->frames[frame];
    const std::pair<u8*, size_t> fields[] = {
        {f.position, sizeof(RwV3d)}, {f.cell, 2 * sizeof(f32)}, {f.color, 4},
        {f.size, sizeof(f32)},       {f.rotation, sizeof(f32)}};
    // Fields the effect was not created with have no buffer, so a null base is skipped. Which
    // frame to copy depends on whether the particle has been walked, and that is the caller's
    // choice.
    for (const auto& [base, bytes] : fields)
        if (base) std::memcpy(at<u8>(base, f.stride, to), at<u8>(base, f.stride, from), bytes);
}

// Kills particle i of a walk over the particles present at its start, by moving the last into
// the hole. While particles added during the walk (in the current frame) remain at the end, the
// one moved down is new: it keeps its place unwalked and i moves past it. Otherwise the last's
// previous state moves down and i is walked again.
void kill_in_walk(pfx_instance* inst, s32* i, s32* added) {
    const s32 last = --inst->live_count;
    if (*i == last) return;
    // Say 10 are live, 2 of them added, and particle 3 dies. Particle 9 is new and moves to slot 3
    // with its current-frame state, leaving 9 live, 1 added and i at 4. The old ones still end at
    // live_count - added, which is 8 before and after.
    if (*added > 0) {
        move_particle(inst, inst->cur_frame, last, *i);
        --*added;
        ++*i;
    } else {
        // The moved particle has not been walked, so its state is valid in the previous frame but
        // not yet in the current one. Leaving i alone gives it its step this tick.
        move_particle(inst, inst->prev_frame, last, *i);
    }
}

// The walk of splats and prints: they age and darken, and past fade_age the oldest beyond three
// quarters of the capacity (and any that has begun) fade out.
f32 age_flat_particles(s32 fade_age, bool grows) {
    pfx* e = apfx;
    if (!e || e->instance.live_count <= 0) return -1.0f;
    pfx_instance* inst = &e->instance;
    // One growth rate serves the whole effect: the latest splat spawned sets it for those already
    // on the floor.
    const f32 rate = e->user[PFX_USER_FLOAT].f;
    // With a capacity of 100 the limit is 75, so 80 live particles give an excess of 5. It is used
    // up in walk order, so low slots fade first; particles already fading use it up too.
    s32 excess = inst->live_count - s32(0.75f * f32(inst->capacity));
    s32 added = 0;
    // Held in locals: the colour bytes written below may alias anything.
    const pfx_render_frame& now = inst->frames[inst->cur_frame];
    const pfx_render_frame& was = inst->frames[inst->prev_frame];
    const std::ptrdiff_t rs = now.stride, ps = inst->prop_stride;
    // Both kinds begin with the age; the darkness limit is their last word.
    const std::ptrdiff_t limit_at = std::ptrdiff_t(inst->user_bytes) - std::ptrdiff_t(sizeof(f32));
    u8* const props = inst->prop_memory;
    for (s32 i = 0; i < inst->live_count;) {
        u8* pr = props + i * ps;
        s32 age;
        f32 limit;
        std::memcpy(&age, pr, sizeof age);
        std::memcpy(&limit, pr + limit_at, sizeof limit);
        u8 c[4];
        std::memcpy(c, was.color + i * rs, 4);
        ++age;
        std::memcpy(pr, &age, sizeof age);
        // One step is taken every eighth tick, and all three channels are set from the third, so a
        // tinted colour turns grey at its first step. White with a limit of 128 needs 127 steps
        // and stops at age 1015.
        if (age % 8 == 7 && f32(c[2]) > limit) c[0] = c[1] = c[2] = u8(c[2] - 1);
        // Once alpha has dropped below 255 the fade runs on even if the excess is gone, so a
        // particle never stays half faded. From 255 it takes 254 steps down to 1 and is removed on
        // the next.
        if (age > fade_age && (c[3] < 255 || excess > 0)) {
            --excess;
            if (c[3] <= 1) {
                kill_in_walk(inst, &i, &added);
                // No increment here: nothing is added during this walk, so the last particle now
                // sits in slot i and must be walked there.
                continue;
            }
            --c[3];
        }
        std::memcpy(now.color + i * rs, c, 4);
        std::memcpy(now.position + i * rs, was.position + i * rs, sizeof(RwV3d));
        std::memcpy(now.rotation + i * rs, was.rotation + i * rs, sizeof(f32));
        if (grows) {
            f32 size, target;
            std::memcpy(&size, was.size + i * rs, sizeof size);
            std::memcpy(&target, pr + offsetof(splat_particle, target_size), sizeof target);
            // Closes a fixed share of the remaining gap, so growth slows as it nears the target.
            // At rate 0.15 a size of 0.1 with target 0.5 becomes 0.16, then 0.211.
            size += (target - size) * rate;
            std::memcpy(now.size + i * rs, &size, sizeof size);
        }
        ++i;
    }
    return 1.0f;
}

// One check of one foot. It marks the floor if the foot is planted and has moved on, then hands
// the process to the other foot for 20, so the same foot comes round every 40. If the object is
// gone or lacks the bone, it returns 60 and stays on the same foot.
f32 foot_print(s32 bone, const RwV3d& offset, RwV3d foot_print_data::*last, f32 angle_offset,
               qxproc_code other_foot) {
    foot_print_data* d = reinterpret_cast<foot_print_data*>(apdata);
    qxobj* obj = d ? live_obj(d->obj) : nullptr;
    if (!obj || !obj->bones || bone >= obj->num_bones) return 60.0f;
    RwV3d p;
    get_bone_offset_world_pos(obj, bone, &offset, &p);
    RwV3d& was = d->*last;
    const f32 dx = p.x - was.x, dz = p.z - was.z;
    // The foot counts as planted at a height of 0.1 or less. The squared distance of 0.5 means
    // about 0.71 across the floor since this foot's last print, which stops a standing fighter
    // from piling prints on one spot.
    if (p.y <= 0.1f && dx * dx + dz * dz >= 0.5f) {
        p.y = 0.005f;
        spawn_bld_print(get_art_id_by_blood_type(d->record, BLOOD_KIND_FOOTPRINT), d->record, &p,
                        &obj->bones[bone].world, angle_offset);
        was.x = p.x;
        was.z = p.z;
    }
    jump_sleep(other_foot, 20.0f);
    return 20.0f;
}

} // namespace

// ---- drops ----

void bld_chain_cell_origin(s32 chain, s32 sequence, f32* uv) {
    // Spreads a chain over the 16 cells whatever its length, left to right and then down. For a
    // chain of 8, sequence 3 gives 16 - 2 * 5 = 6, so column 2 of row 1 and an origin of (0.5,
    // 0.25). The chain length must not be zero.
    const f32 cellf = 16.0f - (16.0f / f32(chain)) * f32(chain - sequence);
    const s32 c = std::clamp(s32(cellf), 0, 15);
    uv[0] = 0.25f * f32(c % 4);
    uv[1] = 0.25f * f32(c / 4);
}

// Without a parent each batch starts a new chain at sequence 0; with one it continues after the
// parent's sequence. Given a matrix, the position is an offset turned by it and added to its
// origin; otherwise it is a world position. Returns the number of drops made, which is 0 when the
// gate is closed or an argument is unusable.
s32 spawn_bld_fall(const fall_drop* parent, s32 batches, const bld_fall_pfx_parms* parms,
                   const RwV3d* position, const RwMatrix* matrix, const RwV3d* velocity, u32 art_id,
                   qxpdata_plyr* r) {
    if (!blood_gate_open(BLOOD_GATE_DROPS) || !parms || !position || !velocity ||
        parms->spacing <= 0.0f || parms->chain_length <= 0)
        return 0;
    pfx* e = fall_pfx(art_id, parms, r);
    if (!e) return 0;
    pfx_instance* inst = &e->instance;
    const s32 chain = parms->chain_length;
    const f32 gs = game_speed;
    const f32 s = parms->spacing * inverse_game_speed;
    // A spacing longer than the step leaves time over before the next drop is due. With spacing
    // 2.5 and game speed 1 one drop is made with a delay of 1.5, and it waits two walks before
    // moving.
    const f32 first_delay = parms->spacing >= gs ? parms->spacing - gs : 0.0f;
    RwV3d turned = {0.0f, 0.0f, 0.0f};
    if (matrix) v3_x_mat(&turned, position, matrix);
    s32 made = 0;
    for (s32 batch = 0; batch < batches; ++batch) {
        s32 sequence = parent ? parent->sequence : -1;
        RwV3d v = *velocity;
        // Only new chains are slowed and scattered. A follower takes its parent's velocity
        // unchanged, so the chain keeps to one curve.
        if (!parent) {
            v.x = 0.7f * velocity->x + sfrand(0.004f);
            v.z = 0.7f * velocity->z + sfrand(0.004f);
            v.y = 0.5f * velocity->y + sfrand(0.002f);
        }
        // The velocity after one step of gravity and drag, the same step the walk applies. Drops
        // made together are blended between this and the starting velocity, so later ones look as
        // if they left later.
        const RwV3d w = {kDrag * v.x, kDrag * (v.y - kGravity * gs), kDrag * v.z};
        const RwV3d& from = matrix ? matrix->pos : *position;
        const RwV3d base = {from.x + v.x, from.y + v.y, from.z + v.z};
        fall_drop* before = nullptr;
        s32 k = 0;
        // Makes as many drops as fit in one step. At game speed 1 and spacing 0.25 that is four,
        // set back by 0.25, 0.5, 0.75 and 1 times the velocity, which avoids clumps. A full effect
        // or a completed chain ends the batch early.
        for (f32 acc = 0.0f; acc < gs; acc += parms->spacing) {
            if (inst->live_count >= inst->capacity) break;
            if (++sequence >= chain) break;
            ++k;
            const s32 i = inst->live_count++;
            fall_drop* d = prop<fall_drop>(inst, i);
            const f32 ks = f32(k) * s;
            *d = {{w.x - ks * (w.x - v.x), w.y - ks * (w.y - v.y), w.z - ks * (w.z - v.z)},
                  first_delay, 0u, sequence};
            *pos_at(inst, inst->cur_frame, i) = {base.x - ks * v.x + turned.x,
                                                   base.y - ks * v.y + turned.y,
                                                   base.z - ks * v.z + turned.z};
            // The flag means no follower is owed. It goes on a drop once the next exists, and on
            // the last of the chain, so an unfinished chain has its newest drop unflagged and the
            // walk continues from there.
            if (before) before->flags |= BLD_FALL_SUCCESSOR;
            if (sequence >= chain - 1) d->flags |= BLD_FALL_SUCCESSOR;
            bld_chain_cell_origin(chain, sequence, cell_at(inst, inst->cur_frame, i));
            before = d;
            ++made;
        }
    }
    publish_if_advanced(e);
    return made;
}

f32 p_pfx_bleed_fall() {
    pfx* e = apfx;
    if (!e || e->instance.live_count <= 0) return -1.0f;
    pfx_instance* inst = &e->instance;
    const bld_fall_pfx_parms* parms = static_cast<const bld_fall_pfx_parms*>(e->user[3].p);
    const u32 art_id = e->user[2].u;
    qxpdata_plyr* r = record_of(e);
    const s32 cur = inst->cur_frame, prev = inst->prev_frame;
    const f32 gs = game_speed;
    s32 added = 0;
    // Drops added during the walk sit at the end with their current-frame state already written,
    // so the bound leaves them out; walking them would read a previous frame they never had.
    for (s32 i = 0; i < inst->live_count - added;) {
        fall_drop* d = prop<fall_drop>(inst, i);
        const RwV3d was = *pos_at(inst, prev, i);
        RwV3d* now = pos_at(inst, cur, i);
        std::memcpy(cell_at(inst, cur, i), cell_at(inst, prev, i), 2 * sizeof(f32));
        if (d->delay > 0.0f) {
            // Counts down by one per walk, not by game speed. The drop holds its place, and its
            // follower is not spawned until the delay has run out.
            d->delay -= 1.0f;
            *now = was;
            ++i;
            continue;
        }
        if (!(d->flags & BLD_FALL_SUCCESSOR)) {
            // Set before the spawn, so a chain that cannot continue because the effect is full
            // ends here instead of trying again on each walk.
            d->flags |= BLD_FALL_SUCCESSOR;
            // Copied before this drop takes its own step, so the follower starts from the position
            // and velocity the parent had at the start of the tick.
            const fall_drop parent = *d;
            const s32 before = inst->live_count;
            spawn_bld_fall(&parent, 1, parms, &was, nullptr, &parent.velocity, art_id, r);
            added += inst->live_count - before;
        }
        d->velocity.y -= kGravity * gs;
        d->velocity = {d->velocity.x * kDrag, d->velocity.y * kDrag, d->velocity.z * kDrag};
        *now = {was.x + d->velocity.x * gs, was.y + d->velocity.y * gs, was.z + d->velocity.z * gs};
        if (now->y >= 0.0f) {
            ++i;
            continue;
        }
        // Just the head of a chain leaves a splat; its followers vanish at the floor. The landing
        // must come before the removal, which may overwrite this slot with another drop.
        if (d->sequence == 0) {
            now->y = 0.01f;
            const RwV3d landed = *now;
            land(e, &landed);
        }
        kill_in_walk(inst, &i, &added);
    }
    return 1.0f;
}

// ---- splats ----

void spawn_bld_splat(u32 art_id, qxpdata_plyr* r, const RwV3d* position, const u8* rgba,
                     s32 darkness_limit, f32 start_size, f32 target_size, f32 growth_rate) {
    if (!position) return;
    // The gate holds back the fighter's own blood kinds. Other art, and splats with no fighter
    // record, pass even when it is closed.
    if (r && !blood_gate_open(BLOOD_GATE_SPLATS) && is_blood_art_of(r, art_id)) return;
    RwV3d p = *position;
    // The index is checked because it selects from a table of background tests. An answer of 1
    // drops the splat, 0 keeps the given point, and other answers use the corrected point.
    if (current_bgnd >= 0 && current_bgnd < 25) {
        RwV3d corrected = p;
        const s32 answer = bgnd_chk_pnt[current_bgnd](&p, &corrected);
        if (answer == 1) return;
        if (answer != 0) p = corrected;
    }
    pfx* e = splat_pfx(art_id, r);
    if (!e) return;
    // Replaces the bias of -500 given at creation, so splats and prints sort differently.
    e->sort_bias = -200.0f;
    pfx_instance* inst = &e->instance;
    // When the effect is full the new splat is dropped without a sound, and the older ones stay.
    if (inst->live_count >= inst->capacity) return;
    const s32 i = inst->live_count++;
    const s32 cur = inst->cur_frame;
    *pos_at(inst, cur, i) = {p.x, p.y + 0.001f, p.z};
    *rot_at(inst, cur, i) = sfrand(kGxPi);
    static const u8 white[4] = {255, 255, 255, 255};
    std::memcpy(colour_at(inst, cur, i), rgba ? rgba : white, 4);
    *size_at(inst, cur, i) = start_size;
    *prop<splat_particle>(inst, i) = {0, target_size, f32(darkness_limit)};
    // Stored on the effect, not the particle, so it also changes how fast the existing splats
    // grow.
    e->user[PFX_USER_FLOAT].f = growth_rate;
    publish_if_advanced(e);
    splat_sound();
}

f32 p_pfx_bleed_splat() {
    return age_flat_particles(256, true);
}

// ---- footprints ----

void spawn_bld_print(u32 art_id, qxpdata_plyr* r, const RwV3d* position,
                     const RwMatrix* foot_matrix, f32 angle_offset) {
    // The print is turned by the foot matrix's forward axis on the floor plane, plus an offset
    // that is a quarter turn one way for the right foot and the other way for the left.
    if (!position || !foot_matrix) return;
    pfx* e = print_pfx(art_id, r);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    if (inst->live_count >= inst->capacity) return;
    const s32 i = inst->live_count++;
    const s32 cur = inst->cur_frame;
    *pos_at(inst, cur, i) = *position;
    *rot_at(inst, cur, i) = angle_offset - gxMathArcTanYX(foot_matrix->at.x, foot_matrix->at.z);
    std::memset(colour_at(inst, cur, i), 255, 4);
    *prop<print_particle>(inst, i) = {0, 128.0f + frand(32.0f)};
    publish_if_advanced(e);
}

f32 p_pfx_bleed_print() {
    return age_flat_particles(512, false);
}

// Starts idle: no prints appear until a landing drop moves the process on. It returns the header
// without storing it, and land looks for it in the record's footprint_proc. A null object is
// accepted, but foot_print then makes no prints.
qxhdr* start_foot_print_proc(qxpdata_plyr* record, qxobj* obj) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_FOOT_PRINT, PRIORITY_FOOT_PRINT, p_foot_print_wait,
                                              sizeof(foot_print_data), &data);
    if (!p) return nullptr;
    p->flags |= QXPROC_GAME_SPEED;
    p->timer = 60.0f;
    foot_print_data* d = reinterpret_cast<foot_print_data*>(data);
    qxitem_set(&d->obj, obj ? &obj->header : nullptr);
    d->record = record;
    // Far outside the usual floor area, so the first planted step of each foot passes the distance
    // test.
    d->last_left = d->last_right = {-1000.0f, -1000.0f, -1000.0f};
    return &p->header;
}

// Does nothing but sleep; its address is what land compares to tell that the feet are idle.
f32 p_foot_print_wait() {
    return 60.0f;
}

f32 p_right_foot_print() {
    return foot_print(kRightFoot, right_foot_offset, &foot_print_data::last_right, 0.5f * kGxPi,
                      p_left_foot_print);
}

f32 p_left_foot_print() {
    return foot_print(kLeftFoot, left_foot_offset, &foot_print_data::last_left, -0.5f * kGxPi,
                      p_right_foot_print);
}
