// The disc's catalogue. Container names and their order, the fighters' file names and section
// identifiers, the fighting styles' file names and the animation sections named by the screens
// that load them are the game's own, and so are the catalogue's figures: 2852 records (976 art
// sections, 5 data files, 1 picture, 141 animation sections, 1604 command scripts, 125
// containers), 3020 member rows and 323 language groups (324 here: player select's icons come
// in five languages too). Everything else here is invented for the
// built-in disc, by these patterns, so that the figures come out exactly:
// - arenas and scenes hold an art section named after the container ("acidbath.sec"; the
//   hall's "hall_of_legends.sec" lies in the mode-select art container);
//   the arenas whose screens load an animation section hold it ("hol_anims.sec" beside the
//   hall, "seabeast_anims.sec" in "sb_center.ssf"), and so do the solo forms and the
//   between-fights mini-games ("ladder_minis_anims.sec"); the ladder screen's container holds
//   its 17 arena miniatures "ladder_1.sec" to "ladder_17.sec" (sections 0x115 to 0x125) in
//   place of a section named after it;
// - record identifiers are the file's base name in lower case ("LostTomb.sec": sec_losttomb);
// - the loading-images container's 40 loading pictures "loading_NN.sec" (NN in hex);
// - the game art container's language-menu art "language_menu.sec"; the quest map scripts
//   "journey_NNN.cmo" (46 groups of five languages); the training container holds the 15
//   training missions in five languages ("spa_mission_001.cmo"); each fighter's quest container
//   holds its art in five languages ("journey_vezhrak_spa.sec") and its trials in five languages
//   ("spa_journey_vezhrak_001.cmo"): ten, two spare ones in the last six, one in the eight
//   before them; the last eight of them hold their art in one language; the player select
//   art, the mode select's four art sections, the options' three
//   (the controller set-up's, the game options' and the screen adjust's, beside the mode
//   select's art) and the gallery art come in five languages; the quest
//   scene containers after the intro also list the quest loading art "jny_loading.sec", which
//   "jny_loading.ssf" holds beside the ten load pictures ("jny_loading_forest.sec"); the
//   player select art container also holds its icons in five languages and the 21 costume
//   portraits "psel_vs_alt_<fighter>.sec";
// - the vault's prize art "keldross_prize_NNN.sec" next to the vault data (the player select
//   icons and costume portraits took 26 of their places, the mode select's art three more, the
//   options' art three more, the move-list art one and the quest's load pictures ten), and the
//   memory-card icon "title.tpl" there; one ending per fighter but the boss
//   "ending_<code>.sec" (section 0x322 + fighter) after the champion's "ending_champion.sec",
//   then the endings' and the credits' scripts in five languages; the move-list art "movelist_art.sec" and the move-list scripts
//   "<code>_moves.cmo" in "movelist_data.ssf" (the game's own codes where they differ:
//   "votsik", "okthar", "zirvela", "f_vamp", "fatman");
// - the attract mode's files, in place of invented ones that held their places (the gallery's
//   pictures, the solo forms' art, two vault prizes and the last quest script group of the first
//   seven quest fighters): the title art in five languages, the 22 biography portraits
//   "bio_<fighter>.sec" with the caption scripts "eng_biotext.cmo" ("spa_biotext.cmo" ...) beside
//   the gallery art, the subtitles "movie_subtitles.cmo" in five languages beside
//   "movie_script.cmo", and each solo form's script in five languages in its container (the tai
//   chi form's also "journey_kata.cmo");
// - a fighter's shared art section carries the fighter's blood section identifier;
// - section identifiers the game does not fix are numbered from 0x5000 in catalogue order;
// - record counts: fighter animation sections 51, style animation sections 100, strength-test
//   animations 15, arena and scene animation sections 16.
#include "content/manifest.h"

#include "content/arena_props.h"
#include "content/fighter_anims.h"

#include "content/ending_art.h"
#include "content/fight_art.h"
#include "content/pause_art.h"

#include "assets/section_format.h"
#include "content/pselect_art.h"

#include <cstdio>
#include <map>

namespace content {

namespace {

struct style_names {
    const char* section; // base names of the sign section, script and animation section
    const char* script;
    const char* anims;
};

const style_names kStyles[64] = {
    {"style_karate", "karate", "karate_anims"}, {"style_hung_gar", "hunggar", "hunggar_anims"},
    {"style_tai_chi", "taichi", "tai_chi_anims"}, {"style_tae_kwon_do", "taekwondo", "tae_kwon_do_anims"},
    {"style_muay_thai", "muaythai", "muay_thai_anims"}, {"style_tang_soo_do", "tangsoodo", "tang_soo_do_anims"},
    {"style_crane", "crane", "crane_anims"}, {"style_escrima", "escrima", "escrima_anims"},
    {"style_snake", "snake", "snake_anims"}, {"style_kenpo", "kenpo", "kenpo_anims"},
    {"style_jeet_kune_do", "jeetkunedo", "jeet_kune_do_anims"}, {"style_lui_he_ba_fa", "luihebafa", "lui_he_ba_fa_anims"},
    {"style_hapkido", "hapkido", "hapkido_anims"}, {"style_baji_quan", "bajiquan", "bajiquan_anims"},
    {"style_crab", "crab", "crab_anims"}, {"style_shaolin_fist", "shaolin", "shaolin_anims"},
    {"style_drunken_fist", "drunken", "drunken_anims"}, {"style_straightsword", "ssword", "ssword_anims"},
    {"style_staff", "staff", "staff_anims"}, {"style_katana", "katana", "katana_anims"},
    {"style_broad_sword", "broadsword", "broadsword_anims"}, {"style_kalisticks", "kali", "kali_anims"},
    {"style_kama", "kama", "kama_anims"}, {"style_butterfly", "butterfly", "butterfly_anims"},
    {"style_broadswords", "doublebs", "doublebs_anims"}, {"style_ninjasword", "ninsword", "ninsword_anims"},
    {"style_bagua", "bagua", "bagua_anims"}, {"style_wing_chun", "wingchun", "wingchun_anims"},
    {"style_xiangyi", "xiangyi", "xiangyi_anims"}, {"style_yuanyang", "yuanyang", "yuanyang_anims"},
    {"style_eagle_claw", "eagleclaw", "eagleclaw_anims"}, {"style_tonfa", "tonfa", "tonfa_anims"},
    {"style_dragons", "dragons", "dragons_anims"}, {"style_mantis", "mantis", "mantis_anims"},
    {"style_tongbei", "tongbei", "tongbei_anims"}, {"style_hooksword", "hooksword", "hooksword_anims"},
    {"style_pi_gua", "pigua", "pi_gua_anims"}, {"style_sai", "sai", "sai_anims"},
    {"style_longfist", "longfist", "longfist_anims"}, {"style_ninjitsu", "ninjitsu", "ninjitsu_anims"},
    {"style_sanshou", "sanshu", "sanshu_anims"}, {"style_nanchuan", "nanchuan", "nanchuan_anims"},
    {"style_mizong", "mizong", "mizong_anims"}, {"style_jojutsu", "jojutsu", "jojutsu_anims"},
    {"style_nunchaku", "nunchaku", "nunchaku_anims"}, {"style_shotokan", "shotokan", "shotokan_anims"},
    {"style_judo", "judo", "judo_anims"}, {"style_aikido", "aikido", "aikido_anims"},
    {"style_leopard", "leopard", "leopard_anims"}, {"style_z_uzgrath", "z_uzgrath", "z_uzgrath_anims"},
    {"style_oni", "oni", "oni_anims"}, {"style_zhalmor", "zhalmor", "zhalmor_anims"},
    {"style_double_dgr", "double_dgr", "double_dgr_anims"}, {"style_ironclub", "ironclub", "ironclub_anims"},
    {"style_steelfan", "steelfan", "steelfan_anims"}, {"style_pulseblade", "pulseblade", "lsword_anims"},
    {"style_tolgamar", "tolgamar", "tolgamar_anims"}, {"style_tirvekblade", "tirvekblade", "tirvekblade_anims"},
    {"style_jujutsu", "jujustu", "jujustu_anims"}, {"style_sambo", "sambo", "sambo_anims"},
    {"style_sunmoon", "sunmoon", "sunmoon_anims"}, {"style_wrestling", "wrestling", "wrestling_anims"},
    {"style_shuaichiao", "shuaichiao", "shuaichiao_anims"}, {"style_fu_jow_pai", "fujowpai", "fujowpai_anims"},
};

// A fighter's records by base name ("" for none) and the identifiers of its model sections.
struct fighter_files {
    const char* code;
    const char* model;
    const char* alt_model;
    const char* ap;
    const char* ap_alt;
    const char* script;
    const char* anims;
    const char* alt_anims;
    const char* hgv;
    u32 styles[3];
    u32 ids[4]; // model, alt model, ap, ap_alt
    u32 blood_id;
};

const fighter_files kFighters[24] = {
    {"vezhrak", "vezhrak", "alt_vezhrak", "ap_vezhrak", "ap_alt_vezhrak", "vezhrak", "vezhrak_anims", "alt_vezhrak_anims", "hgv_vezhrak_anims", {12, 36, 25}, {0x807E, 0x807F, 0x8080, 0x8081}, 0x8082},
    {"hexmor", "hexmor", "alt_hexmor", "ap_hexmor", "ap_alt_hexmor", "hexmor", "hexmor_anims", "hexmor_anims", "hgv_hexmor_anims", {4, 46, 31}, {0x8083, 0x8084, 0x8085, 0x8086}, 0x8087},
    {"yrvankazdel", "yrvankazdel", "alt_yrvankazdel", "ap_yrvankazdel", "ap_alt_yrvankazdel", "yrvankazdel", "yrvankazdel_anims", "alt_yrvankazdel_anims", "hgv_yrvankazdel_anims", {8, 6, 17}, {0x8088, 0x8089, 0x808A, 0x808B}, 0x808C},
    {"zehnupavro", "zehnupavro", "alt_zehnupavro", "ap_zehnupavro", "ap_alt_zehnupavro", "zehnupavro", "zehnupavro_anims", "zehnupavro_anims", "hgv_zehnupavro_anims", {33, 15, 20}, {0x808D, 0x808E, 0x808F, 0x8090}, 0x8091},
    {"weskagholan", "weskagholan", "alt_weskagholan", "ap_weskagholan", "ap_alt_weskagholan", "weskagholan", "weskagholan_anims", "weskagholan_anims", "hgv_weskagholan_anims", {13, 11, 37}, {0x8092, 0x8093, 0x8094, 0x8095}, 0x8096},
    {"blind", "blind", "alt_blind", "ap_blind", "ap_alt_blind", "blind", "blind_anims", "alt_blind_anims", "hgv_orbelth_anims", {2, 40, 19}, {0x8097, 0x8098, 0x8099, 0x809A}, 0x809B},
    {"pelskor", "pelskor", "alt_pelskor", "ap_pelskor", "ap_alt_pelskor", "pelskor", "pelskor_anims", "alt_pelskor_anims", "hgv_pelskor_anims", {39, 59, 55}, {0x809C, 0x809E, 0x809D, 0x809F}, 0x80A0},
    {"vostik", "vostik", "alt_vostik", "ap_vostik", "ap_alt_vostik", "vostik", "vostik_anims", "alt_vostik_anims", "hgv_vostik_anims", {62, 61, 60}, {0x80A1, 0x80A2, 0x80A3, 0x80A4}, 0x80A5},
    {"uzgrath", "uzgrath", "", "", "", "uzgrath", "uzgrath_anims", "", "", {49, 51, 53}, {0x80A6, 0, 0, 0}, 0x80A7},
    {"irbeth", "irbeth", "alt_irbeth", "ap_irbeth", "ap_alt_irbeth", "irbeth", "irbeth_anims", "alt_irbeth_anims", "hgv_irbeth_anims", {9, 3, 21}, {0x80A8, 0x80A9, 0x80AA, 0x80AB}, 0x80AC},
    {"okthor", "okthor", "alt_okthor", "ap_okthor", "ap_alt_okthor", "okthor", "okthor_anims", "alt_okthor_anims", "hgv_okthar_anims", {41, 58, 18}, {0x80AD, 0x80AE, 0x80AF, 0x80B0}, 0x80B1},
    {"volkrashette", "volkrashette", "alt_volkrashette", "ap_volkrashette", "ap_alt_volkrashette", "shekrash", "shekrash_anims", "alt_shekrash_anims", "hgv_zirvela_anims", {34, 29, 52}, {0x80CB, 0x80CC, 0x80CD, 0x80CE}, 0x80CF},
    {"duskelvehra", "duskelvehra", "alt_duskelvehra", "ap_duskelvehra", "ap_alt_duskelvehra", "duskelvehra", "duskelvehra_anims", "alt_duskelvehra_anims", "hgv_duskelvehra_anims", {5, 7, 24}, {0x80B2, 0x80B3, 0x80B4, 0x80B5}, 0x80B6},
    {"gozram", "gozram", "alt_gozram", "ap_gozram", "ap_alt_gozram", "gozram", "gozram_anims", "gozram_anims", "hgv_gozram_anims", {38, 27, 35}, {0x80B7, 0x80B8, 0x80B9, 0x80BA}, 0x80BB},
    {"ulvent", "ulvent", "alt_ulvent", "ap_ulvent", "ap_alt_ulvent", "ulvent", "ulvent_anims", "alt_ulvent_anims", "hgv_ulvent_anims", {0, 10, 44}, {0x80BC, 0x80BD, 0x80BE, 0x80BF}, 0x80C0},
    {"seluvra", "seluvra", "alt_seluvra", "ap_seluvra", "ap_alt_seluvra", "seluvra", "seluvra_anims", "alt_seluvra_anims", "hgv_seluvra_anims", {30, 26, 54}, {0x80C1, 0x80C2, 0x80C3, 0x80C4}, 0x80C5},
    {"zogmar", "zogmar", "alt_zogmar", "ap_zogmar", "ap_alt_zogmar", "zogmar", "zogmar_anims", "alt_zogmar_anims", "hgv_zogmar_anims", {1, 14, 56}, {0x80DF, 0x80E0, 0x80E1, 0x80E2}, 0x80E3},
    {"vamp_f", "vamp_f", "alt_vamp_f", "ap_vamp_f", "ap_alt_vamp_f", "vamp_f", "vampf_anims", "alt_vampf_anims", "hgv_vespryn_anims", {48, 63, 22}, {0x80D5, 0x80D6, 0x80D7, 0x80D8}, 0x80D9},
    {"keshult", "keshult", "alt_keshult", "ap_keshult", "ap_alt_keshult", "keshult", "keshult_anims", "alt_keshult_anims", "hgv_keshult_anims", {51, 50, 53}, {0x80C6, 0x80C7, 0x80C8, 0x80C9}, 0x80CA},
    {"volkrash", "volkrash", "alt_volkrash", "ap_volkrash", "ap_alt_volkrash", "volkrash", "volkrash_anims", "alt_volkrash_anims", "hgv_volkrash_anims", {45, 32, 57}, {0x80DA, 0x80DB, 0x80DC, 0x80DD}, 0x80DE},
    {"drunkenfighter", "drunkenfighter", "alt_drunkenfighter", "ap_drunkenfighter", "ap_alt_drunkenfighter", "fatman", "fatman_anims", "alt_fatman_anims", "hgv_drunken_anims", {16, 42, 43}, {0x80D0, 0x80D1, 0x80D2, 0x80D3}, 0x80D4},
    {"vrego", "vrego", "alt_vrego", "ap_vrego", "ap_alt_vrego", "vrego", "vrego_anims", "vrego_anims", "hgv_vrego_anims", {28, 47, 23}, {0x80E4, 0x80E5, 0x80E6, 0x80E7}, 0x80E8},
    {"torch", "torch", "", "", "", "torch", "torch_anims", "", "hgv_torch_anims", {12, 10, 28}, {0x80E9, 0, 0, 0}, 0x80EA},
    {"wedrix", "wedrix", "", "ap_wedrix", "", "wedrix", "wedrix_anims", "", "hgv_torch_anims", {0, 2, 3}, {0x80EB, 0, 0x80EC, 0}, 0x80ED},
};

struct arena_files {
    const char* name;
    const char* anims; // its animation section's base name, or 0
    u32 id;            // the section identifier the arena table's art ids name; 0: a plain section
};
const arena_files kArenas[] = {
    {"acidbath", nullptr, 0xFB},        {"cruins", nullptr, 0xFC},
    {"dragonfly", "dragonfly_anims", 0xFD}, {"drum_arena", "drum_arena_anims", 0xFE},
    {"fortress", nullptr, 0xFF},        {"icepalace", nullptr, 0x100},
    {"holmvarpalace", nullptr, 0x101},  {"lavashrine", nullptr, 0x102},
    {"portal", nullptr, 0x103},         {"sb_center", "seabeast_anims", 0x104},
    {"yrvanentrance", nullptr, 0x105},  {"yrvan_palace", nullptr, 0x106},
    {"temple", nullptr, 0x107},         {"hagvorn", "hagvorn_anims", 0x108},
    {"canvastraining", nullptr, 0x10D}, {"lirvask", "lirvask_anims", 0x10E},
    {"ladder_minis", "ladder_minis_anims", 0}, {"LostTomb", nullptr, 0x126},
    {"DerureDoru", nullptr, 0x127},     {"studio", nullptr, 0x129},
    {"Ship", nullptr, 0x12A},           {"uzgrathlair", nullptr, 0x12B}};
constexpr u32 kJourneyId = 0x2BD;
constexpr u32 kJourneyIntroId = 0x2C8;
constexpr u32 kHallId = 0x128;
constexpr u32 kModeSelArtId = 0x24F;
constexpr u32 kGalleryArtId = 0x385;
constexpr u32 kControllerArtId = 0x253; // then the game options' 0x254 and the screen adjust's 0x255
const char* const kJourneyFighters[] = {
    "vezhrak", "hexmor", "ulvent", "fatman", "zehnupavro", "volkrash", "yrvankazdel",
    "weskagholan", "blind", "pelskor", "vostik", "irbeth", "okthar", "zirvela", "duskelvehra",
    "gozram", "seluvra", "zogmar", "vespryn", "keshult", "vrego"};
// The mode select's, the gallery's and the options' art in five languages took the places of
// eight fighters' quest art languages.
bool one_language_quest_art(const char* fighter) {
    for (const char* f : {"zirvela", "duskelvehra", "gozram", "seluvra", "zogmar", "vespryn",
                          "keshult", "vrego"})
        if (std::string(f) == fighter) return true;
    return false;
}
const char* const kJourneyScenes[] = {
    "JourneyIntro", "JourneyForest", "JourneyRavine", "JourneyHighlands", "JourneyIceWorld",
    "JourneyGrasslands", "JourneyDeadlands", "JourneyRockworld", "JourneyLavaworld",
    "JourneyCanyon", "JourneyDesert", "JourneyWaterlands"};
const char* const kKatas[] = {"eagleclaw_kata", "doublebroadsword_kata", "ironfist_kata",
                              "taichi_kata"};

// The fighters with a biography page, in the attract mode's order (fighter ids 0 to 7, 9 to 21
// and 23).
const char* const kBioFighters[] = {
    "vezhrak", "hexmor", "yrvankazdel", "zehnupavro", "weskagholan", "blind", "pelskor",
    "vostik", "irbeth", "okthor", "volkrashette", "duskelvehra", "gozram", "ulvent", "seluvra",
    "zogmar", "vamp_f", "keshult", "volkrash", "drunkenfighter", "vrego", "wedrix"};

constexpr u32 kFirstFreeSectionId = 0x5000;
constexpr u32 kDukralAwardId = 0x179;
constexpr u32 kGameArtId = 1;
constexpr u32 kSharedAnims = 204;
constexpr u32 kHandAnims = 50;
constexpr u32 kJourneyScriptGroups = 46; // 230 members
// The ladder screen's 17 arena miniatures took 16 prize places (the container's own section the
// 17th).
constexpr u32 kLadderMinis = 17;
constexpr u32 kLadderMiniFirstId = 0x115;
// The quest's ten load pictures and the mini-games' ten loading pictures took twenty more.
constexpr u32 kMiniGameLoadingPictures = 10;
// The gallery's two thumbnail sections took two more.
constexpr u32 kKeldrossPrizes = 512 - (kLadderMinis - 1) - 10 - kMiniGameLoadingPictures - 2; // with the vault data and the icon, 480 members
constexpr u32 kBossFighter = 8;
// The quest load screen's pictures in their table's order, sections 0x2C0 up.
const char* const kJourneyLoadPictures[] = {"mountains", "forest", "icelands", "desert", "lava",
                                            "wetlands", "canyon", "deadlands", "cavehouse", "highlands"};
constexpr u32 kJourneyLoadPictureFirstId = 0x2C0;
constexpr u32 kJourneyFighterScriptGroups = 12;
constexpr u32 kJourneyMissions = 15;
constexpr u32 kLoadingPictures = 40;
constexpr u32 kLoadingPictureFirstId = 0xC00;
constexpr u32 kContinueArtId = 0x6D;

const char* const kLanguageSuffix[5] = {"", "_spa", "_ger", "_fre", "_ita"};
const char* const kLanguageShortSuffix[5] = {"", "_sp", "_gr", "_fr", "_it"};
const char* const kLanguagePrefix[5] = {"", "spa_", "ger_", "fre_", "ita_"};

class builder {
  public:
    std::vector<manifest_container> containers;

    void container(const std::string& base, u32 first_offset = SSF_FIRST_MEMBER_OFFSET) {
        containers.push_back({base + ".ssf", first_offset, {}});
    }

    // An art section; its identifier is fixed here or numbered at its first listing.
    void art(const std::string& base, recipe_kind kind = recipe_kind::art_section, u32 id = 0,
             s32 language = 0) {
        member_recipe r;
        r.kind = kind;
        r.section_id = section_id(base, id);
        r.language = language;
        add(base + ".sec", QX_KIND_SECTION, r);
    }
    // A section and its four language variants, named by suffix; all share one identifier.
    void art_languages(const std::string& base, recipe_kind kind = recipe_kind::art_section,
                       u32 id = 0) {
        const u32 shared = section_id(base, id);
        for (s32 l = 0; l < 5; ++l) art(base + kLanguageSuffix[l], kind, shared, l);
    }
    void anims(const std::string& base, u32 count) {
        member_recipe r;
        r.kind = recipe_kind::anim_section;
        r.anim_count = count;
        add(base + ".sec", QX_KIND_ANIM_SECTION, r);
    }
    void script(const std::string& name, s32 language = 0) {
        member_recipe r;
        r.kind = recipe_kind::script;
        r.language = language;
        add(name + ".cmo", QX_KIND_SCRIPT, r);
    }
    void script_languages(const std::string& base) {
        for (s32 l = 0; l < 5; ++l) script(kLanguagePrefix[l] + base, l);
    }
    void data_languages(const std::string& base) {
        for (s32 l = 0; l < 5; ++l) {
            member_recipe r;
            r.kind = recipe_kind::data;
            r.language = l;
            add(base + kLanguageShortSuffix[l] + ".bin", QX_KIND_SECTION, r);
        }
    }
    void picture(const std::string& name) {
        member_recipe r;
        r.kind = recipe_kind::picture;
        add(name, QX_KIND_SECTION, r);
    }

  private:
    std::map<std::string, u32> ids_;
    u32 next_id_ = kFirstFreeSectionId;

    u32 section_id(const std::string& base, u32 fixed) {
        auto it = ids_.find(base);
        if (it != ids_.end()) return it->second;
        const u32 id = fixed ? fixed : next_id_++;
        ids_[base] = id;
        return id;
    }
    void add(const std::string& name, u32 kind, const member_recipe& r) {
        containers.back().members.push_back({name, kind, r});
    }
};

void fighter_container(builder& b, const fighter_files& f, bool alt) {
    b.container(alt ? std::string("alt_") + f.code : f.code);
    const char* model = alt ? f.alt_model : f.model;
    const char* ap = alt ? f.ap_alt : f.ap;
    b.art(model, recipe_kind::fighter_model, f.ids[alt ? 1 : 0]);
    if (*ap) b.art(ap, recipe_kind::fighter_model, f.ids[alt ? 3 : 2]);
    b.art(std::string("sh_") + f.code, recipe_kind::art_section, f.blood_id);
    b.script(f.script);
    for (u32 s : f.styles) {
        b.art(kStyles[s].section, recipe_kind::art_section, style_sign_section_id(kStyles[s].section));
        b.script(kStyles[s].script);
    }
    b.anims(alt ? f.alt_anims : f.anims, kFighterOwnAnims);
    // The boss style's section holds the whole table a style slot can name (its deaths at 113
    // and 114).
    for (u32 s : f.styles)
        b.anims(kStyles[s].anims, std::string(kStyles[s].anims) == "z_uzgrath_anims" ? 116 : 100);
    if (*f.hgv) b.anims(f.hgv, kStrengthTestAnims);
}

// The loading screen's 40 picture sections, "loading_00.sec" to "loading_27.sec" (numbered in
// hex), section ids from 0xC00; the first five hold a full picture, the others two halves.
void loading_pictures(builder& b) {
    b.container("loading_images");
    for (u32 i = 0; i < kLoadingPictures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "loading_%02x", i);
        b.art(name, recipe_kind::loading_picture, kLoadingPictureFirstId + i);
    }
}

std::vector<manifest_container> build() {
    builder b;
    const char* const order[] = {
        "vezhrak", "hexmor", "yrvankazdel", "zehnupavro", "weskagholan", "blind", "pelskor",
        "vostik", "uzgrath", "irbeth", "okthor", "duskelvehra", "gozram", "ulvent", "seluvra",
        "keshult", "volkrashette", "drunkenfighter", "vamp_f", "volkrash", "zogmar", "vrego",
        "torch", "wedrix"};
    for (const char* code : order) {
        for (const fighter_files& f : kFighters) {
            if (std::string(f.code) != code) continue;
            fighter_container(b, f, false);
            if (*f.alt_model) fighter_container(b, f, true);
        }
    }
    for (const arena_files& a : kArenas) {
        b.container(a.name);
        if (std::string(a.name) == "ladder_minis") {
            for (u32 i = 1; i <= kLadderMinis; ++i)
                b.art("ladder_" + std::to_string(i), recipe_kind::ladder_mini, kLadderMiniFirstId + i - 1);
        } else if (a.id) {
            b.art(a.name, recipe_kind::arena_section, a.id);
        } else {
            b.art(a.name);
        }
        if (a.anims)
            b.anims(a.anims, std::string(a.anims) == "seabeast_anims"  ? kOarsmanAnims
                             : std::string(a.anims) == "lirvask_anims" ? kShellGameAnims
                                                                       : 16);
        // The mini-games' loading pictures lie in their arena's container.
        const bool strength = std::string(a.name) == "hagvorn", shells = std::string(a.name) == "lirvask";
        for (u32 i = 1; (strength && i <= 4) || (shells && i <= 6); ++i)
            b.art((strength ? "loading_hgv_" : "loading_lvk_") + std::to_string(i),
                  recipe_kind::minigame_loading, (strength ? 0x108u : 0x10Eu) + i);
    }

    b.container("gameart");
    b.art_languages("gameart", recipe_kind::game_art, kGameArtId);
    b.art("language_menu");
    loading_pictures(b);
    b.container("misc_anims_list");
    b.script("reactions");
    b.anims("hand_anims", kHandAnims);
    b.anims("shared_anims", kSharedAnims);
    b.container("continue_art");
    b.art("continue_art", recipe_kind::continue_art, kContinueArtId);
    b.container("attract");
    b.art_languages("attract", recipe_kind::attract_art, 0x146);
    b.container("kata_art");
    b.art("kata_art", recipe_kind::attract_art, 0x147);
    b.container("pselart");
    b.art_languages("pselart", recipe_kind::pselect_art, 0x14B);
    b.art_languages("psel_bgnd_icons", recipe_kind::pselect_art, 0x161);
    for (const psel_cell_art& c : psel_cells)
        b.art(std::string("psel_vs_alt_") + c.alt_name, recipe_kind::pselect_art, c.alt_section);
    b.container("modeselart");
    b.art_languages("modeselart", recipe_kind::modeselect_art, kModeSelArtId);
    b.art_languages("modesel_main_menu", recipe_kind::modeselect_art, kModeSelArtId + 1);
    b.art_languages("modesel_options_menu", recipe_kind::modeselect_art, kModeSelArtId + 2);
    b.art_languages("modesel_medralt_menu", recipe_kind::modeselect_art, kModeSelArtId + 3);
    b.art_languages("controller", recipe_kind::options_art, kControllerArtId);
    b.art_languages("sound_adj", recipe_kind::options_art, kControllerArtId + 1);
    b.art_languages("screen_adj", recipe_kind::options_art, kControllerArtId + 2);
    b.art("hall_of_legends", recipe_kind::arena_section, kHallId);
    b.anims("hol_anims", 16);
    b.container("nameentryart");
    b.art_languages("nameentryart", recipe_kind::nameentry_art, 0x178);
    b.container("dukralaward");
    b.art("dukralaward", recipe_kind::award_art, kDukralAwardId);
    b.container("jny_loading");
    b.art("jny_loading");
    for (u32 i = 0; i < std::size(kJourneyLoadPictures); ++i)
        b.art(std::string("jny_loading_") + kJourneyLoadPictures[i], recipe_kind::journey_loading,
              kJourneyLoadPictureFirstId + i);

    // Quest mode.
    b.container("journey_map_scripts", 2 * SSF_BLOCK_SIZE);
    for (u32 i = 1; i <= kJourneyScriptGroups; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "journey_%03u", i);
        b.script_languages(name);
    }
    b.container("journey_trials");
    b.art("journey_trials");
    for (u32 i = 1; i <= kJourneyMissions; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "mission_%03u", i);
        b.script_languages(name);
    }
    for (u32 n = 0; n < std::size(kJourneyFighters); ++n) {
        const char* f = kJourneyFighters[n];
        const std::string base = std::string("journey_") + f;
        b.container(base);
        if (one_language_quest_art(f))
            b.art(base);
        else
            b.art_languages(base);
        // The first fighters' last group gave its place to the attract mode's scripts; the
        // training missions took the last group of the first seven and of the next eight.
        // The last fighter's two spare groups gave their places to the endings' and the
        // credits' scripts.
        const u32 groups = kJourneyFighterScriptGroups - (n < 7 ? 2 : n < 15 ? 1 : n + 1 == std::size(kJourneyFighters) ? 2 : 0);
        for (u32 i = 1; i <= groups; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "%s_%03u", base.c_str(), i);
            b.script_languages(name);
        }
    }
    b.container("Journey");
    b.art("journey", recipe_kind::arena_section, kJourneyId);
    b.container("JourneyMapAnims");
    b.anims("journey_map_anims", 16);
    b.container("JourneyTrialAnims");
    b.anims("journey_trial_anims", 7);
    // The intro flight's scene is section 0x2C8 and map tile n section 0x2C9 + n.
    for (u32 n = 0; n < std::size(kJourneyScenes); ++n) {
        const char* s = kJourneyScenes[n];
        b.container(s);
        b.art(s, recipe_kind::arena_section, kJourneyIntroId + n);
        if (n > 0) b.art("jny_loading");
    }

    for (const char* k : kKatas) {
        b.container(k);
        b.anims(std::string(k) + "_anims", 2);
        b.script_languages(k);
        if (std::string(k) == "taichi_kata") b.script_languages("journey_kata");
    }

    b.container("movelist_data");
    b.art("movelist_art", recipe_kind::art_section, kMovelistArtId);
    // The fighters whose move lists the game names by another code.
    const std::map<std::string, std::string> move_list_codes = {
        {"vostik", "votsik"}, {"okthor", "okthar"}, {"volkrashette", "zirvela"},
        {"vamp_f", "f_vamp"}, {"drunkenfighter", "fatman"}};
    for (const fighter_files& f : kFighters) {
        const auto other = move_list_codes.find(f.code);
        b.script((other != move_list_codes.end() ? other->second : std::string(f.code)) + "_moves");
    }
    b.container("galleryart");
    b.art_languages("galleryart", recipe_kind::modeselect_art, kGalleryArtId);
    for (const char* code : kBioFighters)
        b.art(std::string("bio_") + code, recipe_kind::attract_art);
    b.script("eng_biotext");
    for (s32 l = 1; l < 5; ++l) b.script(std::string(kLanguagePrefix[l]) + "biotext", l);
    b.art("keldross_thumbs", recipe_kind::ending_art, kKeldrossThumbsId);
    b.art("ending_thumbs", recipe_kind::ending_art, kEndingThumbsId);
    b.container("keldross_art", 4 * SSF_BLOCK_SIZE);
    b.data_languages("keldrossdata");
    b.picture("title.tpl");
    for (u32 i = 1; i <= kKeldrossPrizes; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "keldross_prize_%03u", i);
        // Member 5 + i: the section of picture p is p + 1002.
        b.art(name, recipe_kind::keldross_prize, 1002 + 5 + i);
    }
    // The champion's pictures take the place of the boss's ending, which he has none of.
    b.container("endings");
    b.art("ending_champion", recipe_kind::ending_art, kEndingChampionId);
    for (u32 n = 0; n < std::size(kFighters); ++n)
        if (n != kBossFighter)
            b.art(std::string("ending_") + kFighters[n].code, recipe_kind::ending_art, kEndingFirstId + n);
    b.script_languages("character_endings");
    b.script_languages("credits");
    b.container("movie_script");
    b.script("movie_script");
    b.script_languages("movie_subtitles");
    return std::move(b.containers);
}

} // namespace

std::string record_identifier(const std::string& file_name, u32 kind) {
    std::string base = file_name.substr(0, file_name.rfind('.'));
    for (char& c : base)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    switch (kind) {
    case QX_KIND_SCRIPT: return "cmo_" + base;
    case QX_KIND_CONTAINER: return "ssf_" + base;
    default: return "sec_" + base;
    }
}

const std::vector<manifest_container>& disc_manifest() {
    static const std::vector<manifest_container> manifest = build();
    return manifest;
}

} // namespace content
