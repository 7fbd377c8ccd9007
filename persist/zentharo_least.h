#pragma once
// The vault's screen until it is built, plainly minimal: a plain screen naming itself that goes
// back to mode select on B.
#include "platform/os/OSTypes.h"

f32 p_redeem_zentharo();
