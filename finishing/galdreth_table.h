#pragma once
// Which camera shot each fighter's finishing move runs: plain data, shared with the disc's
// script generator.

// The camera-script entry each fighter's routine passes to the placement.
inline constexpr int galdreth_camera_entry[24] = {4, 2, 7, 2, 6, 2, 5, 3, 2, 3, 8, 1,
                                                  7, 6, 4, 2, 3, 4, 7, 4, 8, 0, 0, 0};
inline constexpr int GALDRETH_NO_ROUTINE = 8; // the fighter whose row has no routine

// The own-script function that runs camera entry e for the fighter: fighters 22 and 23 have a
// special move at function 0, so their entry 0 runs function 9.
constexpr unsigned galdreth_camera_function(int fighter, int entry) {
    return (fighter == 22 || fighter == 23) && entry == 0 ? 9u : unsigned(entry);
}
