#include "pfx/qx_particle.h"

const qxvtbl vtbl_pfx = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_pfx};
const qxvtbl vtbl_pfx_clone = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                               vdestroy_pfx_clone};
const qxvtbl vtbl_pebble = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_pebble};

void* small_ground_fx = nullptr;
void* large_ground_fx = nullptr;
qxitem p1_freeze_light_item = {};
qxitem p2_freeze_light_item = {};
qxitem p1_freeze_proc_item = {};
qxitem p2_freeze_proc_item = {};

namespace {

// Destroys the objects an effect or clone owns, each only while its reference is live.
template <class Record> bool destroy_owned_objects(Record* r) {
    if (r->flags & PFX_DESTROYED) return false;
    r->flags |= PFX_DESTROYED;
    r->header.instance = 0;
    if (r->flags & PFX_OWNS_RENDER_OBJ)
        if (qxhdr* o = qxitem_get(&r->render_obj)) qxhdr_destroy(o);
    if (r->flags & PFX_OWNS_EMITTER_OBJ)
        if (qxhdr* o = qxitem_get(&r->emitter_obj)) qxhdr_destroy(o);
    return true;
}

} // namespace

void vdestroy_pfx(qxhdr* h) {
    pfx* e = reinterpret_cast<pfx*>(h);
    if (!destroy_owned_objects(e)) return;
    if (e->particles) free_mem_delayed(e->particles, 3);
    free_mem(e);
}

void vdestroy_pfx_clone(qxhdr* h) {
    pfx_clone* c = reinterpret_cast<pfx_clone*>(h);
    if (destroy_owned_objects(c)) free_mem(c);
}

void vdestroy_pebble(qxhdr* h) {
    pebble* p = reinterpret_cast<pebble*>(h);
    free_mem(p->instances);
    p->header.instance = 0;
    free_mem(p);
}

qxlist pfx_render_list = nullptr;
qxlist pfx_clone_render_list = nullptr;
