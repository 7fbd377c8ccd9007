#pragma once
// The models the weapon table names (weapons, their trails and reflections) and the two
// bone-attached objects of the start hooks, made in code for the fighters' shared art sections.
#include "content/model_writer.h"

namespace content {

// What entry `entry` of section `section_id` holds for the weapon table, the heart or the eye;
// false when that entry is none of them.
bool weapon_model_entry(u32 section_id, u32 entry, section_entry* out);
// The highest entry of the section that weapon_model_entry fills; 0 when none.
u32 weapon_model_last_entry(u32 section_id);
// The game art's gore models of the finishing moves, entries 10 to 13: the heart, two flesh
// chunks and the rib; 14 to 16 the torn limbs (right arm, left arm, leg).
inline constexpr u32 kGoreFirstEntry = 10;
inline constexpr u32 kLimbFirstEntry = 14;
inline constexpr u32 kGoreLastEntry = 16;
bool gore_model_entry(u32 entry, section_entry* out);
// The props the finishing moves load from the fighters' shared art: fighter 14's cage (entry 6),
// blade (7) and the blade's stains (22 to 24), fighter 16's skull (5), fighter 0's skull (3),
// fighter 13's blade (6, loaded twice), fighter 19's skeleton (6), fighter 6's telescopic arm
// (6), fighter 7's hip and torso halves (6, 7) and fighter 5's torn eye (5).
inline constexpr u32 kUlventShared = 0x80C0;
inline constexpr u32 kZogmarShared = 0x80E3;
inline constexpr u32 kVezhrakShared = 0x8082;
inline constexpr u32 kGozramShared = 0x80BB;
inline constexpr u32 kVolkrashShared = 0x80DE;
inline constexpr u32 kPelskorShared = 0x80A0;
inline constexpr u32 kVostikShared = 0x80A5;
inline constexpr u32 kOrbelthShared = 0x809B;
void place_finishing_props(u32 section_id, std::vector<section_entry>* e);

// The single-blade trail ribbon (and the nunchaku's double one): 26 bones, tags 0x2001 on.
model_desc weapon_trail_model(bool nunchaku);
// A blade along +z of the given length on a 9-bone chain, tags 1 to 9; `dim` darkens it for a
// reflection.
model_desc weapon_blade_model(f32 length, bool dim, bool nunchaku);
// Fighter 0's spear on the blade's bones, its shaft along +z.
model_desc spear_model();

} // namespace content
