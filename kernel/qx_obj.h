#pragma once
// Headers that let a plain heap block hang on a list and die with it.
#include "kernel/qx_struct.h"

struct qxx_mem {
    qxhdr header;
    void* block; // owned: freed with the header
};

extern const qxvtbl vtbl_qxx_mem;
// A qxx_mem owning block, or 0.
qxx_mem* get_qxx_mem(void* block);
void vdestroy_qxx_mem(qxhdr* mem);
