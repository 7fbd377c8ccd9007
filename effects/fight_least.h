#pragma once
// The fight's blood set-up before the bleeding Parts exist, plainly minimal.
void init_qxpfx_blood_and_sweat_data();
void init_qxpfx_meat_gore_data();
void bleed_startup();
