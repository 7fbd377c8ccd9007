#pragma once
// The arenas of the built-in disc, made from one checked-in description per arena
// (content/arenas/<name>.arena): the art section entries the arena table names (models with
// their parts by part id, boundary polygons) and the textures they use.
//
// A description is lines of words; '#' starts a comment. Numbers are decimal or 0x hexadecimal,
// colours are three bytes, positions x y z with y up, floor positions x z.
//   section ID                        the section identifier
//   ambient R G B                     light baked into every vertex (0 to 1 each)
//   lamp X Y Z REACH R G B            a light baked into the vertices within REACH
//   texture NAME PATTERN A B [SIZE]   a painted texture (content/arena_textures.h); NAME=TEXTURE
//                                     names it TEXTURE (for the arena code to find), else it is
//                                     named <arena>_NAME
//   wave AMPLITUDE                    gives the shape before it a second morph target, rippled
//                                     along its normals by up to AMPLITUDE
//   part PART                         gives the shape before it that part id
//   reserve ENTRY                     entries up to ENTRY are left to props made in code
//   model ENTRY                       the shapes up to the next model line form a model
//   collision ENTRY [SCALE]           the boundary polygon of the model's polygon floor, divided
//                                     by SCALE (the arena row's collision scale)
// Shapes (PART is the part id of the shape's sub-object, 0 for none; TEX a texture name):
//   floor circle RADIUS TEX REPEAT [PART]
//   floor poly TEX REPEAT X Z X Z ...  a convex floor around the origin
//   ring PART RADIUS HEIGHT SEGMENTS TEX       a wall all around, facing in
//   panel PART NX NZ DIST OFFSET WIDTH HEIGHT TEX
//                                     a wall slab facing the centre, DIST out along the normal
//                                     (NX, NZ) and OFFSET along the wall
//   pillar PART X Z RADIUS HEIGHT TEX  a column
//   spire PART X Z RADIUS HEIGHT TEX   a cone
//   statue PART X Z RADIUS HEIGHT TEX  a figure on a plinth
//   box PART X Y Z HX HY HZ TEX        a block of half sizes HX HY HZ
//   wheel PART X Y Z RADIUS DEPTH TEX  a round slab facing along z
//   hinge PART X Y Z                   the part's sub-object turns about that point
//   torch X Y Z TEX FLAME [PART]       a torch on a post (its light is a lamp line); PART is the
//                                     flame's
//   flame PART X Y Z SIZE TEX          a flame of crossed quads on a frame of its own at X Y Z,
//                                     so that it can turn to face the camera
//   sky RADIUS TEX [PART]              a dome above the arena, drawn from inside
#include "content/model_writer.h"
#include "content/section_writer.h"

#include <string>
#include <vector>

namespace content {

struct arena_art {
    u32 section_id = 0;
    std::vector<std::pair<u32, section_entry>> entries; // models and collision blocks by entry
    std::vector<texture_desc> textures;                 // in the order the models number them
    u32 reserved_end = 0; // entries below this that no description fills hold name tags
};

// Reads content/arenas/<name>.arena; the models number their textures from first_texture (the
// index of the first one among the section's textures). False with a message on a bad file.
bool build_arena_art(const std::string& name, s32 first_texture, arena_art* out,
                     std::string* error);
// The same from the text of a description.
bool build_arena_art_from_text(const std::string& text, const std::string& name, s32 first_texture,
                               arena_art* out, std::string* error);

// The arena section: its models and collision blocks at their entries, name tags at entries no
// description fills, texture rows from `texture_row` on (rows before it that are not entries are
// plain textures), then the arena's textures.
bool arena_section(const std::string& name, u32 texture_row, std::vector<section_entry>* out,
                   u32* section_id, std::string* error);

} // namespace content
