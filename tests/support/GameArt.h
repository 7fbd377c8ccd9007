#pragma once
// The built-in disc's permanent game art (section 1: the fade box, the fonts and the rest)
// processed into section slot 0 without the file library, for suites that need its pictures.
// Needs the game's heaps; starts the 3D kit with the game's plug-ins.
#include "assets/section.h"
#include "content/disc_builder.h"
#include "kernel/jqMemHeap.h"
#include "tests/support/GameKit.h"

#include <cstring>

inline const content::bytes& game_art_bytes() {
    static const content::bytes bytes = [] {
        for (const content::manifest_container& c : content::disc_manifest())
            for (const content::manifest_member& m : c.members)
                if (m.name == "gameart.sec") return content::build_member(m);
        return content::bytes{};
    }();
    return bytes;
}

// The disc's member that builds the art or arena section with this id (language 0), or 0.
inline const content::manifest_member* member_of_section(u32 id) {
    for (const content::manifest_container& c : content::disc_manifest())
        for (const content::manifest_member& m : c.members)
            if (m.kind == QX_KIND_SECTION && m.recipe.section_id == id && m.recipe.language == 0 &&
                (m.recipe.kind == content::recipe_kind::art_section ||
                 m.recipe.kind == content::recipe_kind::arena_section ||
                 m.recipe.kind == content::recipe_kind::game_art))
                return &m;
    return nullptr;
}

// A section made in memory, processed into a slot as the file library would leave it.
inline bool load_section_bytes(u32 slot, const content::bytes& art) {
    section_table_entry& ste = section_slots[slot].ste;
    ste.size = static_cast<u32>(art.size()) + 16;
    ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
    if (!ste.buffer) return false;
    std::memcpy(ste.buffer, art.data(), art.size());
    ste.length = static_cast<u32>(art.size());
    return process_section_buffer(&ste, ste.buffer, ste.length) == 1;
}

inline bool load_game_art(u32 slot = 0) {
    if (!start_game_kit()) return false;
    return load_section_bytes(slot, game_art_bytes());
}

inline void unload_game_art(u32 slot = 0) {
    unload_section(slot);
    stop_game_kit();
}
