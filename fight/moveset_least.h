#pragma once
// The style change of the active fighter before the fight mechanics exist, plainly minimal.

// Moves the active fighter on to its next fighting style; there are no move sets yet.
void advance_my_moveset();
