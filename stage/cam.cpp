#include "stage/cam.h"

const qxvtbl vtbl_qxpdata_camera = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                    vdestroy_qxpdata_camera};

void vdestroy_qxpdata_camera(qxhdr* record) {
    record->instance = 0;
    free_mem(record);
}

RwCamera* Camera = nullptr;
qxitem camera_item = {nullptr, 0};
qxobj* camera_obj = nullptr;
