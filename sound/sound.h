#pragma once
// The game's sound system (the least the kernel needs until the sound library is built).

struct vorqSystem;

// The game's sound system: 0 until the sound library has created it.
extern vorqSystem* msi;
