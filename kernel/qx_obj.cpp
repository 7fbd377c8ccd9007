#include "kernel/qx_obj.h"

const qxvtbl vtbl_qxx_mem = {not_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_qxx_mem};

qxx_mem* get_qxx_mem(void* block) {
    qxx_mem* m = reinterpret_cast<qxx_mem*>(get_qxhdr(&vtbl_qxx_mem, sizeof(qxx_mem)));
    if (m) m->block = block;
    return m;
}

void vdestroy_qxx_mem(qxhdr* h) {
    qxx_mem* m = reinterpret_cast<qxx_mem*>(h);
    free_mem(m->block);
    m->header.instance = 0;
    free_mem(m);
}
