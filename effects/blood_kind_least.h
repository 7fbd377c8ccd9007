#pragma once
// A fighter's blood kinds before the blood system's table exists, plainly minimal: no kind has
// art.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

// The art id of blood kind `kind` (0..10) of the fighter; 0 none.
u32 get_art_id_by_blood_type(const qxpdata_plyr* record, s32 kind);
