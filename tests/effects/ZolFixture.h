#pragma once
// Fighter effects of the family on hand-placed objects run by the kernel's process walk
// (ZypTest), with the reads their tests share.
#include "ZypFixture.h"

#include "effects/zol.h"
#include "tests/effects/FloorSplats.h"

class ZolTest : public ZypTest {
  protected:
    static RwV3d pos(pfx* e, s32 i) {
        const f32* p = field(e, PFXRF_POSITION, i);
        return {p[0], p[1], p[2]};
    }
    // Ticks until no process of the id is left, at most max; true when it went.
    static bool run_until_gone(u32 pid, s32 max) {
        for (s32 t = 0; t < max && zol_find(pid); ++t)
            tick();
        return !zol_find(pid);
    }
};
