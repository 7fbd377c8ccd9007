#pragma once
// The fighter effect family in a real fight: the fight fixture's start-up on the built-in disc
// and its main loop, two generated fighters moved by their animations, the game speed and the
// seed set (fxtest::EffectsFixture); code run in a fighter process's context; and read-only
// views of the particles of the effects with a process id.
//
//   class MyFx : public zoltest::FighterEffects {};
//   TEST_F(MyFx, Something) {
//       start_effects_fight({.p1_fighter = 0});
//       as_fighter(p1_pdata, [] { vordask_function(8); });
//       run(10);
//       for (const zoltest::particle_view& p : zoltest::particles_of(0xA02B)) ...
//   }
#include "tests/effects/EffectsFixture.h"

#include "effects/zol.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

#include <cstring>
#include <vector>

namespace zoltest {

// One live particle as the current render frame and the property record hold it.
struct particle_view {
    const pfx* effect;
    RwV3d pos;
    u8 rgba[4];
    f32 size;
    f32 age;
};

// The live effects of the process id, oldest first.
inline std::vector<const pfx*> effects_of(u32 pid) {
    std::vector<const pfx*> out;
    for (pfx* e : fxtest::effects_of(pid))
        out.push_back(e);
    return out;
}

// The live particles of every effect with the id, oldest effect first. Absent fields read 0.
inline std::vector<particle_view> particles_of(u32 pid) {
    std::vector<particle_view> out;
    for (const pfx* c : effects_of(pid)) {
        pfx_instance* inst = const_cast<pfx_instance*>(&c->instance);
        const u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
        const u8* col = pfx_get_field(inst, -2, PFXRF_COLOR);
        const u8* size = pfx_get_field(inst, -2, PFXRF_SIZE);
        const u8* age = pfx_get_field(inst, -2, PFXPP_AGE);
        const std::ptrdiff_t rs = pfx_get_struct_size(inst, PFXRF_POSITION);
        const std::ptrdiff_t ps = pfx_get_struct_size(inst, PFXPP_VELOCITY);
        for (s32 i = 0; i < inst->live_count; ++i) {
            particle_view v{c, {0, 0, 0}, {0, 0, 0, 0}, 0.0f, 0.0f};
            if (pos) std::memcpy(&v.pos, pos + i * rs, sizeof v.pos);
            if (col) std::memcpy(v.rgba, col + i * rs, 4);
            if (size) std::memcpy(&v.size, size + i * rs, 4);
            if (age) std::memcpy(&v.age, age + i * ps, 4);
            out.push_back(v);
        }
    }
    return out;
}

using fxtest::live_of;

class FighterEffects : public fxtest::EffectsFixture {
  protected:
    // fn as the fighter's own process runs it: plyr_obj, plyr_pdata and the rest of the active
    // context are that fighter's, then restored.
    template <class F> static void as_fighter(qxpdata_plyr* r, F fn) {
        qxpdata_plyr* const me = plyr_pdata;
        qxobj* const obj = plyr_obj;
        qxproc* const anim = plyr_anim_proc;
        qxpdata_anim* const anim_data = plyr_anim_pdata;
        qxpdata_plyr* const him = his_pdata;
        qxobj* const his = his_obj;
        qxhdr* const data = apdata;
        apdata = &r->header; // the fighter process's data, which context swaps start from
        plyr_pdata = r;
        plyr_obj = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
        plyr_anim_proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
        plyr_anim_pdata = plyr_anim_proc ? reinterpret_cast<qxpdata_anim*>(
                                               first_qxhdr(&plyr_anim_proc->data_list))
                                         : nullptr;
        his_pdata = r->his_pdata;
        his_obj = r->his_obj;
        fn();
        plyr_pdata = me;
        plyr_obj = obj;
        plyr_anim_proc = anim;
        plyr_anim_pdata = anim_data;
        his_pdata = him;
        his_obj = his;
        apdata = data;
    }
};

} // namespace zoltest
