#pragma once
// The effect benchmarks' two sides in one run: the effects under test and the plain engine's
// baseline. Only one side's processes run in a tick (the other's sleep), its effects alone are
// offered to the translucency sort, and each side's tick is timed in the thread's CPU time.
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/qx_particle.h"
#include "platform/os/CRand.h"
#include "render/qx_transl.h"
#include "heaps.h"

#include <ctime>

namespace benchkit {

// An effect scene's start: heaps, object tables and kit, the object process, game speed 1, both
// generators seeded with 1, and the camera looking down +z from `at`.
inline void start_effect_scene(RwMatrix* camera, const RwV3d& at) {
    start_heaps();
    start_object_tables();
    start_object_kit();
    start_obj_proc();
    game_speed = 1.0f;
    crt_srand(1);
    sgenrand(1);
    camera->right = {1, 0, 0};
    camera->up = {0, 1, 0};
    camera->at = {0, 0, 1};
    camera->pos = at;
}

// The process id the benchmarks give their plain baseline effect.
inline constexpr u32 PLAIN_EFFECT_PID = 0x2036;

inline bool is_plain_effect(const pfx* e) {
    const auto* p = reinterpret_cast<const qxproc*>(qxitem_get(&e->proc));
    return p && p->pid == PLAIN_EFFECT_PID;
}

// The side being timed: true the plain baseline.
inline bool g_plain_side = false;

// An apply_to_qxlist routine: offers the effect to the sort when it is on the timed side.
inline s32 offer_side_effect(qxhdr* h, u32) {
    auto* e = reinterpret_cast<pfx*>(h);
    if (is_plain_effect(e) == g_plain_side) InsertPFXInTranslTree(e);
    return 0;
}

// Puts the other side's processes to sleep, so that only this side's run.
inline void set_effect_side(bool plain) {
    g_plain_side = plain;
    for (qxptr* n = pfx_render_list; n; n = n->next) {
        auto* e = reinterpret_cast<pfx*>(n->object);
        if (auto* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc)))
            p->timer = is_plain_effect(e) == plain ? 0.0f : 1e9f;
    }
}

// The live particles of one side.
inline s32 live_on_side(bool plain) {
    s32 n = 0;
    for (qxptr* p = pfx_render_list; p; p = p->next) {
        auto* e = reinterpret_cast<pfx*>(p->object);
        if (is_plain_effect(e) == plain) n += e->instance.live_count;
    }
    return n;
}

// One tick: the process walk, then the sort and the draw's CPU side of the offered effects.
inline void tick_and_draw_effects(RwMatrix* camera, s32 (*offer)(qxhdr*, u32) = offer_side_effect) {
    qxproc_dispatch();
    inverse_camera_matrix = camera;
    pfx_count_begin();
    init_transl_system();
    apply_to_qxlist(offer, &pfx_render_list);
    render_transl_atomics();
    pfx_count_end();
    ++exec_tick_ctr;
}

// The thread's own CPU time: the machine's other load does not count against either side.
inline double thread_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

} // namespace benchkit
