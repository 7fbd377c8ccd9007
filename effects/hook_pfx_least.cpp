#include "effects/hook_pfx_least.h"

void start_pfx_vezhrak_fire_burst_proc() {}
void start_vezhrak_head_flames() {}
void init_pfx_hexmor() {}
void init_pfx_vostik() {}
void init_pfx_irbeth() {}
void start_pfx_mist_volkrashette(qxobj*) {}
void start_pfx_breath_mist(qxobj*) {}
void init_pfx_zirvela() {}
void init_pfx_fz() {}
void start_pfx_fly(qxobj*) {}
void start_pfx_mist_volkrash(qxobj*) {}
void init_pfx_volkrash() {}
void start_pfx_stomp_dust_proc() {}
void start_vrego_eye_glow() {}
void start_torch_flaming_limbs() {}
