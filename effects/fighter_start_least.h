#pragma once
// The effects fighter creation starts, before they exist: plainly minimal, each does nothing.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

void plyr_obj_load_bld_data(qxpdata_plyr* record, qxobj* obj, u32 blood_artid);
void start_uzgrath_eye_glow();
void start_uzgrath_ground_pound_crack();
