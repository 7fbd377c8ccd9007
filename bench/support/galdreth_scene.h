#pragma once
// A versus round of two fighters (the game starts once per process) whose finishing moves are
// entered in turn and held at a busy frame: the attacker's animation is set back 10 frames with
// the victim's whenever it runs 10 past the frame.
#include "fight/game.h"
#include "finishing/galdreth.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "bench/support/versus_fight.h"

namespace benchkit {

inline qxpdata_anim* body_of(qxpdata_plyr* r) {
    qxproc* p = r ? reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim)) : nullptr;
    return p ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p)) : nullptr;
}

// The processes' walk of one main-loop tick, drawing off.
inline void walk_tick() {
    ++exec_tick_ctr;
    ++game_tick_ctr;
    qxproc_dispatch();
}

struct galdreth_scene {
    f32 hold = -1.0f;
    qxpdata_plyr* attacker = nullptr;
    galdreth_scene(s32 fighter1, s32 fighter2) {
        start_versus_fight(fighter1, fighter2, 3);
        for (s32 i = 0; i < 60; ++i) main_loop_pass();
    }
    // The attacker sent into his move and played until his own animation anim reaches frame.
    void enter(qxpdata_plyr* who, qxproc* proc, u32 anim, f32 frame) {
        attacker = who;
        hold = -1.0f;
        f_galdreth_finished = 0;
        xfer_proc(proc, start_galdreth);
        for (s32 i = 0; i < 3000; ++i) {
            main_loop_pass();
            qxpdata_anim* a = body_of(who);
            if (game_state == GALDRETH_GAME_STATE && who->own_anims[anim] && a && a->cur.anim == who->own_anims[anim] &&
                a->cur.frame >= frame)
                break;
        }
        hold = frame;
    }
    void step() {
        walk_tick();
        qxpdata_anim* a = body_of(attacker);
        if (hold < 0.0f || !a || a->cur.frame < hold + 10.0f) return;
        a->cur.frame -= 10.0f;
        if (qxpdata_anim* v = body_of(attacker->his_pdata)) v->cur.frame -= 10.0f;
    }
};

} // namespace benchkit
