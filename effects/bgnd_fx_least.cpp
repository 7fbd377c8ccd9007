#include "effects/bgnd_fx_least.h"

void start_qxpfx_hail() {}
void start_qxpfx_snow() {}
