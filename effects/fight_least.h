#pragma once
// The fight's blood and gore effect tables before those effects exist, plainly minimal.
void init_qxpfx_blood_and_sweat_data();
void init_qxpfx_meat_gore_data();
