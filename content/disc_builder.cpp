// Member contents made here, until the subsystems that read them bring their own:
// - every art section starts with a raw block holding its file name (a tag tests can read back);
//   plain art sections then hold one model entry and two 8x8 textures, fighter model sections a
//   model and a reflection model (entries 1 and 2), the head and body textures painted from
//   the fighter's look (content/fighter_looks.def) and the face's three damage frames;
// - arena sections are made from their descriptions (content/arena_models.h); the lava shrine's
//   also holds the morphing scene of content/lava_shrine_model.cpp at entry 64;
// - the game art (section 1, 169 entries): the shared animated fire at 0 (eight flame frames at
//   rows 100 to 107), models 1 to 5, the floor decal model at 6 (content/decal_model.cpp) with
//   its texture "DECALBOX" at 165, the tag at 166, the shadow box model at 7
//   (content/shadow_box_model.cpp) with its texture "SHADOWBOX" at 18, the ladder screen's sky
//   model at 8 and its backdrop model at 9 (content/arenas/ladder.arena, their textures from row
//   167 on), the finishing moves' gore models at 10 to 16 (content/weapon_models.cpp),
//   textures elsewhere from 17 on: 0x54, 0x55 and
//   0x57 the memory-card message window (content/message_window_art.cpp), 74 to 83 the text
//   window's frame and OK button (content/window_frame_art.cpp), 134 the black fade box, 155
//   to 164 the fonts (content/font_sheets.cpp), which also go to the font table's entries of
//   any other section on the disc; the fight's furniture (life bars, name plates,
//   medals, banners, loading meter: content/fight_art.cpp) at 0x1D to 0x46 and 0x87 to 0x8B;
// - the loading pictures and the continue art are drawn by content/fight_art.cpp;
// - a fighter's shared art section holds his blood art (content/blood_art.cpp) at the entries
//   content/shared_art_map.def names: the costumes' blood data blocks and the eleven blood
//   textures;
// - the particle effects' sheets (content/effect_sheets.cpp) at the entries their art ids name,
//   in the game art and in any other section;
// - model entries hold the models of content/fighter_models.cpp: a fighter model section's
//   entry 1 is the fighter (a stream model using the section's two textures) and entry 2 its
//   reflection model (a packed model with a texture of its own, a dark shade of the top);
//   every other model entry is a prop in the section identifier's colour, using its first
//   texture (the game art's models 1 to 5 none);
// - animation records are made by content/fighter_anims.cpp; the weapon table's models (and
//   the start hooks' heart and eye) by content/weapon_models.cpp, the projectiles' models (and
//   the bolt's animated texture at entry 0 of its section) by content/projectile_models.cpp,
//   at the entries they name;
// - scripts are assembled from their text (content/scripts.cpp), data files 64 bytes holding
//   their file name;
//   the icon picture is the card icon of content/card_icon.cpp.
#include "content/boot_art.h"
#include "content/pselect_art.h"
#include "content/disc_builder.h"
#include "content/journey_banner_art.h"

#include "content/arena_models.h"
#include "content/blood_art.h"
#include "content/arena_textures.h"
#include "content/card_icon.h"
#include "content/decal_model.h"
#include "content/effect_sheets.h"
#include "content/fight_art.h"
#include "content/arena_props.h"
#include "content/arena_props_sky.h"
#include "content/fighter_anims.h"
#include "content/fighter_body.h"
#include "content/fighter_faces.h"
#include "content/fighter_models.h"
#include "content/fighter_textures.h"
#include "content/font_sheets.h"
#include "content/hagvorn_art.h"
#include "content/lirvask_art.h"
#include "content/hall_camera.h"
#include "content/ending_art.h"
#include "content/keldross_art.h"
#include "content/keldross_data.h"
#include "content/modeselect_art.h"
#include "content/journey_map_art.h"
#include "content/lava_shrine_model.h"
#include "content/message_window_art.h"
#include "content/projectile_models.h"
#include "content/options_art.h"
#include "content/coin_art.h"
#include "content/ladder_minis.h"
#include "content/pause_art.h"
#include "content/scripts.h"
#include "content/shadow_box_model.h"
#include "content/weapon_models.h"
#include "content/window_frame_art.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace content {

void place_font(u32 section_id, u32 entry, texture_desc* t) {
    const std::vector<font_sheet>& sheets = font_sheets();
    for (const font_art& a : font_table_art()) {
        if (a.section_id != section_id || a.entry != entry || a.sheet >= sheets.size()) continue;
        const font_sheet& f = sheets[a.sheet];
        t->name = f.record;
        t->width = t->original_width = f.width;
        t->height = t->original_height = f.height;
        t->rgba = f.rgba;
        return;
    }
}

namespace {

bytes name_tag(const std::string& name, u32 size) {
    bytes b(size, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), size - 1), b.begin());
    return b;
}

std::string base_of(const std::string& name) {
    return name.substr(0, name.rfind('.'));
}

u32 colour_of(u32 section_id) {
    const u32 h = section_id * 2654435761u;
    return 0x404040u | (h & 0xBFBFBFu);
}

texture_desc plain_texture(const std::string& name, u32 seed) {
    texture_desc t;
    t.name = name;
    t.r = static_cast<u8>(64 + seed * 37 % 192);
    t.g = static_cast<u8>(64 + seed * 91 % 192);
    t.b = static_cast<u8>(64 + seed * 53 % 192);
    return t;
}

texture_desc fighter_texture(const std::string& name, u32 size, std::vector<u8> rgba) {
    texture_desc t;
    t.name = name;
    t.width = t.height = t.original_width = t.original_height = size;
    t.rgba = std::move(rgba);
    return t;
}

// The font sheet of the font table's entry at (section, entry), if it names one.

constexpr u32 kGameArtRows = 169;
constexpr u32 kFireRow = 100;
constexpr u32 kFireFrames = 8;
constexpr u32 kFadeBoxRow = 134;
constexpr u32 kDecalModelRow = 6;
constexpr u32 kShadowBoxModelRow = 7;
constexpr u32 kLadderSkyRow = 8;
constexpr u32 kLadderModelRow = 9;
constexpr u32 kShadowBoxTextureRow = 18;
// After the fonts: rows 0x70 to 0x84 are the effects' sheets.
constexpr u32 kDecalBoxRow = 165;
constexpr u32 kTagRow = 166;
constexpr u32 kLadderTextureRow = 167;

u32 textures_before(const std::vector<section_entry>& e, u32 row) {
    u32 n = 0;
    for (u32 i = 0; i < row && i < e.size(); ++i) n += e[i].is_texture;
    return n;
}

// The wall crack: its growing animation (entry 1) over frames after the last game art row, and
// its model (entry 4): one square facing +z, part 1, translucent, textured by the first frame.
void place_wall_crack(std::vector<section_entry>* e) {
    constexpr u32 kCrackFrames = 21;
    const u32 first_row = u32(e->size());
    u32 base = 0;
    while (base < e->size() && !(*e)[base].is_texture) ++base;
    for (u32 i = 0; i < kCrackFrames; ++i) e->push_back(texture_entry(wall_crack_texture(i, kCrackFrames)));
    (*e)[1] = anim_texture_entry(kCrackFrames, first_row - base, false);
    model_desc crack;
    crack.frames.resize(1);
    model_geometry g;
    g.materials.push_back({255, 255, 255, 255, "wallslam_ph", 0, 0.0f});
    g.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    crack.geometries.push_back(std::move(g));
    crack.atomics.push_back({0, 0, 0x05, 0x80000001u});
    const s32 tex = s32(textures_before(*e, first_row));
    (*e)[4] = stream_model_entry(crack, tex, tex);
}

bytes game_art(const manifest_member& m) {
    std::vector<section_entry> e;
    e.push_back(empty_model_entry()); // the fire, once the first texture's row is known
    for (u32 i = 1; i <= 5; ++i)
        e.push_back(prop_model_entry(colour_of(i), "", 0, -1));
    e.push_back(empty_model_entry()); // the decal, once its texture's place is known
    e.push_back(empty_model_entry()); // the shadow box, likewise
    for (u32 row = kLadderSkyRow; row < kGameArtRows; ++row) {
        if (row == kTagRow) {
            e.push_back(raw_entry(name_tag(m.name, 32)));
            continue;
        }
        if (row == kLadderSkyRow || row == kLadderModelRow) {
            e.push_back(empty_model_entry()); // the ladder backdrop's, below
            continue;
        }
        texture_desc t;
        if (row == kShadowBoxTextureRow) {
            t = plain_texture("SHADOWBOX", row);
        } else if (row == kDecalBoxRow) {
            t = plain_texture("DECALBOX", row);
        } else if (message_window_art(row, &t) || pause_menu_art(row, m.recipe.language, &t)) {
        } else if (window_frame_art(row, &t) || ladder_coin_art(row, &t)) {
        } else if (profile_bar_art(row, m.recipe.language, &t)) {
        } else if (row == kFadeBoxRow) {
            t.name = "fadebox";
            t.r = t.g = t.b = 0;
            // Scaled 50 by 40 from (-50, -50), 16 texels cover the frame.
            t.width = t.height = t.original_width = t.original_height = 16;
        } else if (fight_hud_texture(row, &t) || effect_2d_texture(row, &t)) {
        } else if (row >= kLadderTextureRow) {
            t = plain_texture("ladder_pad", row); // the ladder's textures replace it below
        } else if (row >= 155) {
            char name[16];
            std::snprintf(name, sizeof name, "font%02u", row - 155 < 5 ? row - 155 : row - 154);
            t = plain_texture(name, row);
            t.width = t.original_width = 16;
            place_font(1, row, &t);
        } else if (row >= kFireRow && row < kFireRow + kFireFrames) {
            t = fire_frame("fire" + std::to_string(row - kFireRow), row - kFireRow, kFireFrames);
        } else {
            char name[24];
            std::snprintf(name, sizeof name, "gameart_%03u", row);
            t = plain_texture(name, row);
        }
        e.push_back(texture_entry(t));
    }
    for (u32 row = kGoreFirstEntry; row <= kGoreLastEntry; ++row) gore_model_entry(row, &e[row]);
    // The ladder backdrop: its sky at 8 and its model at 9, its textures from row 167, the last
    // rows.
    arena_art ladder;
    std::string error;
    const s32 first = static_cast<s32>(textures_before(e, kLadderTextureRow));
    if (!build_arena_art("ladder", first, &ladder, &error) ||
        kLadderTextureRow + ladder.textures.size() > kGameArtRows) {
        std::fprintf(stderr, "game art: %s\n", error.empty() ? "too many ladder textures" : error.c_str());
        return {};
    }
    for (size_t i = 0; i < ladder.textures.size(); ++i)
        e[kLadderTextureRow + i] = texture_entry(ladder.textures[i]);
    for (auto& [row, entry] : ladder.entries) {
        if (row != kLadderSkyRow && row != kLadderModelRow) {
            std::fprintf(stderr, "game art: the ladder describes entry %u\n", row);
            return {};
        }
        e[row] = std::move(entry);
    }
    place_wall_crack(&e);
    // The fire's frames count from the first texture; models name textures by their count.
    u32 first_texture = 0;
    while (first_texture < e.size() && !e[first_texture].is_texture) ++first_texture;
    e[0] = anim_texture_entry(kFireFrames, kFireRow - first_texture, false);
    e[kDecalModelRow] = decal_model_entry(static_cast<s32>(textures_before(e, kDecalBoxRow)));
    e[kShadowBoxModelRow] =
        shadow_box_model_entry(static_cast<s32>(textures_before(e, kShadowBoxTextureRow)));
    place_effect_sheets(m.recipe.section_id, &e);
    return write_section(m.recipe.section_id, e);
}

// The font table's sheets at their entries of the section (from its first texture on).
void place_fonts(u32 section_id, const std::string& base, size_t first_texture,
                 std::vector<section_entry>* e) {
    for (const font_art& a : font_table_art()) {
        if (a.section_id != section_id || a.entry < first_texture) continue;
        while (e->size() <= a.entry)
            e->push_back(texture_entry(plain_texture(base + "_tex" + std::to_string(e->size()), 1)));
        texture_desc t;
        place_font(a.section_id, a.entry, &t);
        (*e)[a.entry] = texture_entry(t);
    }
}

// The rows of a fighter model section that the fighter table reads the figure and its
// reflection from (most sections 1 and 2; the boss's 0 and 1, the fire fighter's 5 and 6).
struct model_rows {
    u32 model = 1, reflection = 2;
};
model_rows fighter_model_rows(u32 section_id) {
    struct art_row {
        u32 sections[4];
        u32 entries[8];
    };
    static const art_row kRows[] = {
#define PLYR_ART(id, s1, s2, s3, s4, bs, be1, be2, m1, r1, m2, r2, m3, r3, m4, r4, f1, f2, f3, f4) \
    {{s1, s2, s3, s4}, {m1, r1, m2, r2, m3, r3, m4, r4}},
#include "rig/plyr_table.def"
#undef PLYR_ART
    };
    for (const art_row& r : kRows)
        for (u32 set = 0; set < 4; ++set)
            if (r.sections[set] == section_id)
                return {r.entries[2 * set], r.entries[2 * set + 1]};
    return {};
}

bytes art_section(const manifest_member& m, bool fighter) {
    std::vector<section_entry> e;
    const model_rows rows = fighter ? fighter_model_rows(m.recipe.section_id) : model_rows{};
    // The name tag heads the section unless the figure itself is row 0.
    if (rows.model > 0) e.push_back(raw_entry(name_tag(m.name, 32)));
    const std::string base = base_of(m.name);
    const u32 colour = colour_of(m.recipe.section_id);
    const std::string face = fighter ? fighter_face_texture(m.recipe.section_id) : "";
    const std::string first = m.recipe.texture_count ? (face.empty() ? base + "_tex0" : face) : "";
    const fighter_look look = fighter_look_of(base);
    std::vector<texture_desc> painted;
    if (fighter) {
        // The head (texture 0) and the body (texture 1), painted from the fighter's look.
        painted = {fighter_texture(first, kHeadTextureSize, paint_fighter_head(look)),
                   fighter_texture(base + "_tex1", kBodyTextureSize, paint_fighter_body(look))};
        while (e.size() < rows.model) e.push_back(prop_model_entry(colour, "", 0, -1));
        e.push_back(fighter_model_entry(look, first, painted[1].name, 0, 1));
        while (e.size() < rows.reflection) e.push_back(prop_model_entry(colour, "", 0, -1));
        e.push_back(
            packed_fighter_model_entry(look, base + "_refl", 8, 8, (look.top_rgb >> 1) & 0x7F7F7F));
    } else {
        e.push_back(prop_model_entry(colour, first, 0, first.empty() ? -1 : 0));
    }
    // The weapon table's models at the entries it names, props between them, textures after.
    const u32 id = m.recipe.section_id;
    for (u32 i = 1, last = fighter ? 0
                                   : std::max(weapon_model_last_entry(id),
                                              projectile_model_last_entry(id));
         i <= last; ++i) {
        section_entry w;
        const bool named = weapon_model_entry(id, i, &w) || projectile_model_entry(id, i, &w);
        if (i > 1) e.push_back(named ? std::move(w) : prop_model_entry(colour, "", 0, -1));
        if (i == 1 && named) e[1] = std::move(w);
    }
    const size_t first_texture = e.size();
    for (u32 i = 0; i < m.recipe.texture_count; ++i) {
        const std::string name = i == 0 ? first : base + "_tex" + std::to_string(i);
        e.push_back(texture_entry(i < painted.size() ? painted[i] : plain_texture(name, i + 1)));
    }
    if (!face.empty() && !painted.empty())
        add_face_damage_entries(face, painted[0].rgba, m.recipe.texture_count, &e);
    place_fonts(m.recipe.section_id, base, first_texture, &e);
    place_effect_sheets(m.recipe.section_id, &e);
    place_blood_art(m.recipe.section_id, &e);
    place_finishing_props(m.recipe.section_id, &e);
    place_projectile_anim_textures(id, u32(first_texture), &e);
    return write_section(m.recipe.section_id, e);
}

// The last row of the section that the font table or an effect sheet names, plus one (0: none).
u32 named_rows_end(u32 section_id) {
    u32 end = 0;
    for (const font_art& a : font_table_art())
        if (a.section_id == section_id) end = std::max(end, a.entry + 1);
    for (const effect_sheet& s : effect_sheets())
        if (s.art_id >> 16 == section_id) end = std::max(end, (s.art_id & 0xFFFF) + 1);
    end = std::max(end, keldross_art_rows_end(section_id));
    return end;
}

bytes arena_art_section(const manifest_member& m) {
    const std::string base = base_of(m.name);
    std::vector<section_entry> e;
    u32 id = 0;
    std::string error;
    if (!arena_section(base, named_rows_end(m.recipe.section_id), &e, &id, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    if (id != m.recipe.section_id) {
        std::fprintf(stderr, "%s: section %u is catalogued as %u\n", base.c_str(), id,
                     m.recipe.section_id);
        return {};
    }
    size_t first_texture = 0;
    while (first_texture < e.size() && !e[first_texture].is_texture) ++first_texture;
    place_fonts(id, base, first_texture, &e);
    place_effect_sheets(id, &e);
    place_lava_shrine_model(id, &e);
    place_arena_props(id, &e);
    place_sky_arena_props(id, &e);
    place_hall_camera_rig(id, &e);
    place_journey_banner_art(id, &e);
    place_hagvorn_art(id, &e);
    place_lirvask_art(id, &e);
    place_keldross_art(id, &e);
    place_journey_map_art(id, &e);
    return write_section(id, e);
}

bytes anim_section(const manifest_member& m) {
    const u32 n = m.recipe.anim_count;
    if (is_dragonfly_anim_section(m.name)) {
        std::vector<bytes> records;
        for (const anim_desc& a : dragonfly_anims(n)) records.push_back(write_anim_record(a));
        return write_anim_section(m.recipe.section_id, records);
    }
    if (is_crowd_anim_section(m.name)) {
        std::vector<bytes> records;
        for (const anim_desc& a : crowd_anims(m.name, n)) records.push_back(write_anim_record(a));
        return write_anim_section(m.recipe.section_id, records);
    }
    return write_anim_section(m.recipe.section_id, generated_anims(anim_set_of(m.name, n), n, m.name));
}

bool same_recipe(const member_recipe& a, const member_recipe& b) {
    return a.kind == b.kind && a.section_id == b.section_id && a.anim_count == b.anim_count &&
           a.texture_count == b.texture_count && a.language == b.language;
}

} // namespace

bytes build_member(const manifest_member& m) {
    switch (m.recipe.kind) {
    case recipe_kind::game_art:
        return game_art(m);
    case recipe_kind::art_section:
        if (m.recipe.section_id == kMovelistArtId) return movelist_art_section(m);
        if (texture_desc t; style_sign_texture(m.recipe.section_id, &t))
            return write_section(m.recipe.section_id, {texture_entry(t)});
        return art_section(m, false);
    case recipe_kind::arena_section:
        return arena_art_section(m);
    case recipe_kind::fighter_model:
        return art_section(m, true);
    case recipe_kind::anim_section:
        return anim_section(m);
    case recipe_kind::attract_art:
        return attract_art_section(m);
    case recipe_kind::nameentry_art:
        return nameentry_art_section(m);
    case recipe_kind::pselect_art:
        return pselect_art_section(m);
    case recipe_kind::modeselect_art:
        return modeselect_art_section(m);
    case recipe_kind::options_art:
        return options_art_section(m);
    case recipe_kind::award_art:
        return coin_award_section(m);
    case recipe_kind::ladder_mini:
        return ladder_mini_section(m);
    case recipe_kind::loading_picture:
        return loading_picture_section(m);
    case recipe_kind::journey_loading:
        return journey_loading_picture_section(m);
    case recipe_kind::minigame_loading:
        return minigame_loading_section(m);
    case recipe_kind::continue_art:
        return continue_art_section(m);
    case recipe_kind::script:
        return build_script(m.name);
    case recipe_kind::data: {
        // The only data files are the vault's, one per language.
        bytes data;
        std::string error;
        if (!keldross_data_file(keldross_cells, kKeldrossCells, m.recipe.language, &data, &error))
            std::fprintf(stderr, "%s: %s\n", m.name.c_str(), error.c_str());
        return data;
    }
    case recipe_kind::picture:
        return card_icon_tpl();
    case recipe_kind::keldross_prize:
        return keldross_prize_section(m.recipe.section_id);
    case recipe_kind::ending_art:
        return ending_art_section(m);
    }
    return {};
}

bool build_disc(const std::vector<manifest_container>& manifest, built_disc* out,
                std::string* error) {
    std::map<std::string, built_record*> by_name;
    std::set<std::string> identifiers;
    auto add_record = [&](const std::string& name, u32 kind,
                          const manifest_container* home) -> built_record* {
        auto rec = std::make_unique<built_record>();
        rec->name = name;
        rec->kind = kind;
        rec->identifier = record_identifier(name, kind);
        rec->home = home;
        if (!identifiers.insert(rec->identifier).second) {
            *error = "two records are named " + rec->identifier;
            return nullptr;
        }
        built_record* r = rec.get();
        by_name[name] = r;
        out->records.push_back(std::move(rec));
        return r;
    };

    for (const manifest_container& c : manifest) {
        if (by_name.count(c.name)) {
            *error = "container listed twice: " + c.name;
            return false;
        }
        built_container bc;
        bc.manifest = &c;
        bc.record = add_record(c.name, QX_KIND_CONTAINER, &c);
        if (!bc.record) return false;
        std::vector<const bytes*> data;
        for (const manifest_member& m : c.members) {
            auto it = by_name.find(m.name);
            built_record* r;
            if (it != by_name.end()) {
                r = it->second;
                if (r->kind != m.kind || !same_recipe(r->recipe, m.recipe)) {
                    *error = m.name + " is listed with different contents";
                    return false;
                }
            } else {
                r = add_record(m.name, m.kind, &c);
                if (!r) return false;
                r->recipe = m.recipe;
                r->data = build_member(m);
                if (r->data.empty()) {
                    *error = m.name + " could not be made";
                    return false;
                }
            }
            bc.members.push_back(r);
            data.push_back(&r->data);
        }
        bc.layout = write_container(data, c.first_offset);
        out->containers.push_back(std::move(bc));
    }
    return true;
}

bool write_disc_files(const built_disc& disc, const std::string& disc_dir, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(disc_dir) / "artgc";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *error = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }
    std::set<std::string> listed;
    for (const built_container& c : disc.containers) {
        listed.insert(c.record->name);
        const fs::path path = dir / c.record->name;
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(c.layout.file.data()),
                static_cast<std::streamsize>(c.layout.file.size()));
        if (!f) {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".ssf" && !listed.count(name)) fs::remove(e.path(), ec);
    }
    return true;
}

std::string catalogue_source(const built_disc& disc) {
    std::string s;
    s += "// Generated by make_disc from content/manifest.cpp; do not edit.\n";
    s += "#include \"assets/qx_catalogue.h\"\n\n";
    std::map<const manifest_container*, std::string> dir_name;
    for (const built_container& c : disc.containers)
        dir_name[c.manifest] = "ssf_dir_" + c.record->identifier.substr(4);
    for (const built_container& c : disc.containers)
        s += "extern const ssf_dir_entry " + dir_name[c.manifest] + "[];\n";
    for (const auto& r : disc.records)
        s += "extern const qx_file_info " + r->identifier + ";\n";
    s += "\n";
    for (const auto& r : disc.records)
        s += "const qx_file_info " + r->identifier + " = {\"" + r->name + "\", " +
             dir_name[r->home] + ", " + std::to_string(r->kind) + "};\n";
    s += "\n";
    for (const built_container& c : disc.containers) {
        s += "const ssf_dir_entry " + dir_name[c.manifest] + "[] = {\n";
        s += "    {&" + c.record->identifier + ", 0, 0},\n";
        for (std::size_t i = 0; i < c.members.size(); ++i)
            s += "    {&" + c.members[i]->identifier + ", " + std::to_string(c.layout.offsets[i]) +
                 ", " + std::to_string(c.members[i]->data.size()) + "},\n";
        s += "    {nullptr, 0, 0},\n};\n";
    }
    s += "\nconst ssf_dir_entry* const qx_catalogue_directories[] = {\n";
    for (const built_container& c : disc.containers)
        s += "    " + dir_name[c.manifest] + ",\n";
    s += "};\nconst u32 qx_catalogue_num_directories = " + std::to_string(disc.containers.size()) +
         ";\n\nconst qx_file_info* const qx_catalogue_files[] = {\n";
    for (const auto& r : disc.records)
        s += "    &" + r->identifier + ",\n";
    s += "};\nconst u32 qx_catalogue_num_files = " + std::to_string(disc.records.size()) + ";\n";
    return s;
}

} // namespace content
