#include "render/qx_transl.h"

#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "render/qx_plugins.h"
#include "stage/cam.h"

namespace {

struct transl_entry {
    RpAtomic* atomic;
    f32 depth;
};

transl_entry transl_entries[TRANSL_SORT_NODE_COUNT];

// Depth along the camera object's view axis; the camera position is not subtracted, since keys
// are only compared with each other.
f32 camera_depth(const RwV3d& p) {
    if (!camera_obj || !camera_obj->frame) return 0.0f;
    const RwMatrix* m = RwFrameGetMatrix(camera_obj->frame);
    return p.x * m->right.z + p.y * m->up.z + p.z * m->at.z;
}

} // namespace

s32 num_transl_sort_nodes = 0;

RpAtomic* set_transl_callback(RpAtomic* atomic) {
    QXSOBJDATA(atomic)->word |= QX_ATOMIC_TRANSLUCENT;
    return atomic;
}

void init_transl_system() {
    num_transl_sort_nodes = 0;
}

void InsertTranslAtomic(RpAtomic* atomic) {
    if (num_transl_sort_nodes >= TRANSL_SORT_NODE_COUNT) return;
    RwFrame* f = RpAtomicGetFrame(atomic);
    f32 depth = f ? camera_depth(RwFrameGetLTM(f)->pos) : 0.0f;
    if (qxsobj* s = QXSOBJDATA(atomic)->sobj) depth += s->sort_bias;
    // Kept in drawing order: before the first entry that is not farther.
    s32 i = 0;
    while (i < num_transl_sort_nodes && transl_entries[i].depth > depth)
        ++i;
    for (s32 j = num_transl_sort_nodes; j > i; --j)
        transl_entries[j] = transl_entries[j - 1];
    transl_entries[i] = {atomic, depth};
    ++num_transl_sort_nodes;
}

void render_transl_atomics() {
    for (s32 i = 0; i < num_transl_sort_nodes; ++i) {
        RpAtomic* a = transl_entries[i].atomic;
        RpClump* c = RpAtomicGetClump(a);
        obj_set_rw_lights(c ? QXOBJDATA(c)->obj : nullptr);
        render_qxatomic(a);
    }
    obj_set_rw_lights(nullptr);
    num_transl_sort_nodes = 0;
}
