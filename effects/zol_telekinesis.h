#pragma once
// Fighter 5's telekinesis: blue-white glows at his head and hands, glows over the body of the
// fighter he holds and a ring of smoke from the ground under a lifted body; and fighter 9's
// kiss, a stream of pink sparkles from her hand.
#include "platform/os/OSTypes.h"

struct qxobj;
struct pfx;

inline constexpr u32 ORBELTH_SUPERMOVE_ID = 0xA025;
inline constexpr u32 IRBETH_KISS_ID = 0xA024;
inline constexpr u32 ORBELTH_GLOW_ART = 0x809B0012;
inline constexpr u32 IRBETH_KISS_ART = 0x80AC0005;

// mode 1: one glow at the head; 3: head and both hands; any other: head and the front hand.
// The glows hold `hold` ticks, then fade out.
void start_orbelth_supermove(s32 mode, qxobj* obj, f32 hold);
// Glows over the whole body of obj, in the art of obj's opponent.
void start_orbelth_supermove_reaction(qxobj* obj, f32 hold);
// The lift smoke of effect ids 20, 26 and 27 under the running fighter.
void start_orbelth_lift_smoke(u32 id);
// In the running fighter's context.
void start_irbeth_kiss();

// The running glow effect of obj (its hold is user_float[3]), or 0.
pfx* orbelth_supermove_of(const qxobj* obj);

f32 pfx_orbelth_supermove();
f32 pfx_orbelth_supermove_reaction();
f32 pfx_orbelth_lift_smoke();
f32 pfx_irbeth_kiss();
