#include "pfx/fstyle_sign_least.h"

void show_fighting_style(s32, s32) {}
