#pragma once
// A fight on the built-in disc for the effect library's tests: the fight fixture's real fighters,
// arena and process order, plus the gore level, the game speed and the arena; the fighters
// placed and posed; per-tick records of the live bleed effects and of the sounds asked for; and
// a dump of the bleed particles.
//
//   class MyBlood : public fxtest::EffectsFixture {};
//   TEST_F(MyBlood, Something) {
//       start_effects_fight({.gore = 3});
//       plyr_bleed_large_ext(p2_pdata, 16, p2_pdata);
//       run_recorded(60);
//       for (const fxtest::bleed_row& p : bleed_particles()) ...
//   }
#include "effects/blood.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/qx_particle.h"
#include "rig/plyr.h"
#include "rig/bones.h"
#include "rig/plyr_create.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace fxtest {

// The effects of a list (e.g. bleed_splat_pfx_list), the one of an art id, a particle's user
// bytes, and the live particles of the whole list.
inline std::vector<pfx*> listed(qxlist* list) {
    std::vector<pfx*> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_pfx) out.push_back(reinterpret_cast<pfx*>(n->object));
    return out;
}
inline pfx* listed_art(qxlist* list, u32 art) {
    for (pfx* e : listed(list))
        if (e->user[2].u == art) return e;
    return nullptr;
}
template <class T>
T* prop_of(pfx* e, s32 i) {
    return reinterpret_cast<T*>(e->instance.prop_memory + std::ptrdiff_t(i) * e->instance.prop_stride);
}
inline s32 live(qxlist* list) {
    s32 n = 0;
    for (pfx* e : listed(list))
        n += e->instance.live_count;
    return n;
}

// The live effects whose process has the id, oldest first.
inline std::vector<pfx*> effects_of(u32 pid) {
    std::vector<pfx*> out;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
        if (!n->object || !n->object->instance) continue;
        pfx* e = reinterpret_cast<pfx*>(n->object);
        const qxhdr* p = qxitem_get(&e->proc);
        if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.insert(out.begin(), e);
    }
    return out;
}

// The live particles of those effects.
inline s32 live_of(u32 pid) {
    s32 n = 0;
    for (const pfx* e : effects_of(pid)) n += e->instance.live_count;
    return n;
}

inline f32& age_of(pfx* e, s32 i) {
    return *pfx_f32_at(pfx_get_field(&e->instance, -2, PFXPP_AGE), e->instance.prop_stride, i);
}

inline RwV3d pos_of(pfx* e, s32 i, s32 frame = -2) {
    pfx_instance* inst = &e->instance;
    return *reinterpret_cast<RwV3d*>(
        pfx_f32_at(pfx_get_field(inst, frame, PFXRF_POSITION), inst->frames[0].stride, i));
}

struct effects_setup {
    s32 gore = 4;
    f32 game_speed = 1.0f;
    s32 arena = 0;
    s32 p1_fighter = 0;
    s32 p2_fighter = 0;
    u32 seed = 85;
};

// One live bleed particle.
struct bleed_row {
    const pfx* effect;
    s32 bone; // the bone the effect is drawn on
    const qxobj* obj;
    bleed_particle particle;
    RwV3d pos; // current frame, in the bone's frame
    f32 u, v;  // texture-cell origin
};

// One live bleed effect in a tick.
struct effect_row {
    const pfx* effect;
    s32 bone;
    s32 live;
};
struct tick_record {
    s32 pass;
    std::vector<effect_row> effects;
    std::vector<u32> sounds; // asked for in this pass
};

inline qxproc* live_proc(const qxitem& item) {
    return reinterpret_cast<qxproc*>(qxitem_get(&item));
}

// The bone of obj whose world matrix the effect is drawn with; -1 when none.
inline s32 bound_bone(const pfx* e, const qxobj* obj) {
    if (!obj || !obj->bones) return -1;
    for (s32 b = 0; b < obj->num_bones; ++b)
        if (e->bound_matrix == &obj->bones[b].world) return b;
    return -1;
}

inline std::vector<const pfx*> bleed_effects() {
    std::vector<const pfx*> out;
    if (qxproc* p = live_proc(bleed_pfx_proc_item))
        for (qxptr* n = first_qxptr(&p->data_list); n; n = next_qxptr(n))
            if (n->object->vtbl == &vtbl_pfx) out.push_back(reinterpret_cast<const pfx*>(n->object));
    return out;
}

inline std::vector<const bleed_record*> bleed_records() {
    std::vector<const bleed_record*> out;
    if (qxproc* p = live_proc(bleed_proc_item))
        for (qxptr* n = first_qxptr(&p->data_list); n; n = next_qxptr(n))
            out.push_back(reinterpret_cast<const bleed_record*>(n->object));
    return out;
}

inline std::vector<bleed_row> bleed_particles() {
    std::vector<bleed_row> out;
    for (const pfx* e : bleed_effects()) {
        const qxobj* obj = reinterpret_cast<const qxobj*>(qxitem_get(&e->render_obj));
        const pfx_instance& inst = e->instance;
        const pfx_render_frame& f = inst.frames[inst.cur_frame];
        for (s32 i = 0; i < inst.live_count; ++i) {
            bleed_row r{e, bound_bone(e, obj), obj, {}, {}, 0, 0};
            std::memcpy(&r.particle, inst.prop_memory + std::ptrdiff_t(i) * inst.prop_stride,
                        sizeof(bleed_particle));
            std::memcpy(&r.pos, f.position + std::ptrdiff_t(i) * f.stride, sizeof(RwV3d));
            const f32* cell = reinterpret_cast<const f32*>(f.cell + std::ptrdiff_t(i) * f.stride);
            r.u = cell[0];
            r.v = cell[1];
            out.push_back(r);
        }
    }
    return out;
}

class EffectsFixture : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        reset_game_speed();
        blood_type_level = 4;
        FightFixture::TearDown();
    }

    // Both fighters facing each other 1.6 apart in the arena, standing in their stance.
    void start_effects_fight(const effects_setup& e) {
        fighttest::fight_setup s;
        s.p1_fighter = e.p1_fighter;
        s.p2_fighter = e.p2_fighter;
        s.arena = e.arena;
        s.round_time = 99;
        blood_type_level = e.gore;
        sgenrand(e.seed); // the intro's camera draws too
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        if (e.game_speed != 1.0f) set_game_speed(e.game_speed);
        place(p1_pdata, -0.8f, 1.5708f);
        place(p2_pdata, 0.8f, -1.5708f);
        sgenrand(e.seed);
        run(2);
    }

    static void place(qxpdata_plyr* r, f32 x, f32 yaw) {
        qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
        if (!o) return;
        const RwV3d at = {x, o->pos.y, 0.0f}, angles = {0.0f, yaw, 0.0f};
        move_player(o, &at, &angles);
    }

    // An object of its own at the point, with no bones.
    static qxobj* lone_object(const RwV3d& at) {
        qxobj* o = get_qxobj_frame(0x7001, nullptr);
        if (o) {
            o->pos = at;
            update_qxobj(o);
        }
        return o;
    }

    static qxobj* obj_of(const qxpdata_plyr* r) {
        return reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
    }

    // Passes with a record of each: the live bleed effects and the sounds asked for.
    s32 run_recorded(s32 passes, const std::function<bool(s32)>& hook = {}) {
        return run(passes, [&](s32 pass) {
            tick_record t{pass, {}, {}};
            for (const pfx* e : bleed_effects())
                t.effects.push_back({e, bound_bone(e, obj_of_effect(e)), e->instance.live_count});
            t.sounds.assign(fighttest::sounds().begin() + s32(sounds_seen_), fighttest::sounds().end());
            sounds_seen_ = fighttest::sounds().size();
            ticks_.push_back(std::move(t));
            return !hook || hook(pass);
        });
    }

    static const qxobj* obj_of_effect(const pfx* e) {
        return reinterpret_cast<const qxobj*>(qxitem_get(&e->render_obj));
    }

    std::vector<tick_record> ticks_;
    size_t sounds_seen_ = 0;
};

} // namespace fxtest
