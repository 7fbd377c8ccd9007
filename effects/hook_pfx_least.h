#pragma once
// The fighters' own effects that their start hooks set up, before the effects exist: plainly
// minimal, each does nothing.

struct qxobj;

void start_vezhrak_head_flames();
void start_torch_flaming_limbs();
