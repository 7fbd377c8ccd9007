#pragma once
// The end-of-match window before the finishing moves exist, plainly minimal: it closes at once.
#include "platform/os/OSTypes.h"

void ck_do_galdreth();
