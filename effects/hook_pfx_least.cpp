#include "effects/hook_pfx_least.h"

void start_vezhrak_head_flames() {}
void init_pfx_hexmor() {}
void init_pfx_vostik() {}
void init_pfx_irbeth() {}
void init_pfx_fz() {}
void start_vrego_eye_glow() {}
void start_torch_flaming_limbs() {}
