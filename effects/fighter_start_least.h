#pragma once
// The effects fighter creation starts, before they exist: plainly minimal, each does nothing.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

void start_uzgrath_eye_glow();
void start_uzgrath_ground_pound_crack();
