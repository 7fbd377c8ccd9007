#include "effects/hook_pfx_least.h"

void start_vezhrak_head_flames() {}
void init_pfx_zirvela() {}
void init_pfx_volkrash() {}
void start_vrego_eye_glow() {}
void start_torch_flaming_limbs() {}
