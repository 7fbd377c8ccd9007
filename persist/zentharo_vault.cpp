/*
 * Runs the coffin vault as one process: set-up, title, then a loop that turns pad input into
 * cursor moves, purchases or leaving. The cursor's row and column in the shared keldross record
 * drive the camera goal, the detailed block of coffins, the low-detail rows and the glyph
 * particles that label the coffins. The label systems run beside the loop and rebuild their glyphs
 * when pending_label_updates grants them a turn. A purchase goes to the coin code through
 * vault_state and is then played out inside the same process, so the loop stands still until the
 * lid is shut.
 */
#include "persist/zentharo_vault.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/zyp_fog.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_menu.h"
#include "persist/zentharo.h"
#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/light.h"
#include "render/uvscrollgcn.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"

#include <cmath>
#include <cstring>

extern const ssf_dir_entry ssf_dir_keldross_art[];
extern const ssf_dir_entry ssf_dir_deruredoru[];
extern const qx_file_info sec_deruredoru;

// Indexed by a record's award_sound, which is checked to be below 5 before use.
const s32 award_sound_table[5] = {1172, 1177, 1173, 1174, 1178};
const s32 background_sounds[28] = {1321, 1322, 1323, 1324, 1325, 1326, 1327, 1328, 1329, 1330,
                                   1331, 1332, 1333, 1334, 1335, 1336, 1337, 1338, 1339, 1340,
                                   1341, 1342, 1343, 1344, 1345, 1346, 1347, 1348};

keldross_vars keldross = {};
keldross_label_set keldross_labels = {};

namespace {

constexpr s32 PRIORITY_KELDROSS = 27;
constexpr u32 LEAVE_TAG = 12;
// A held direction repeats on the 31st tick after the press. The counter then falls back to 25, so
// later repeats come every 6 ticks.
constexpr s32 REPEAT_AFTER = 30;
constexpr s32 REPEAT_AGAIN = 25;
// The spin grows by LID_ACCEL a tick, so after n ticks the lid has turned about 0.0005 x n x n; it
// reaches 1.55 after about 56 ticks.
constexpr f32 LID_OPEN = 1.55f;
constexpr f32 LID_ACCEL = 0.001f;
constexpr s32 PRIZE_TEXT_WIDTH = 550;
constexpr s32 PRIZE_FONT = 11;
constexpr s32 PRIZE_PICTURE_Y = 176;
// The lid's frame stands this far in front of the cell's position.
constexpr f32 LID_ROW_DEPTH = -0.147f;

// Entries of the vault art section.
constexpr u32 art(u32 entry) {
    return KELDROSS_ART_SECTION << 16 | entry;
}
constexpr u32 ART_BLOCK_MODEL = art(1);
constexpr u32 ART_OPENING_MODEL = art(2);
constexpr u32 ART_TITLE = art(0x03);
constexpr u32 ART_COIN_GLYPHS = art(6);
constexpr u32 ART_DIGIT_GLYPHS = art(7);
constexpr u32 ART_LETTER_GLYPHS = art(8);
constexpr u32 ART_EXIT_BUTTON = art(0x0C);
constexpr u32 ART_CONTINUE_BUTTON = art(0x0D);
constexpr u32 ART_PURCHASE_BUTTON = art(0x0E);
constexpr u32 ART_NAME_BAR_LEFT = art(0x0F);
constexpr u32 ART_NAME_BAR_RIGHT = art(0x10);
constexpr u32 ART_WALLET_LEFT = art(0x11);
constexpr u32 ART_WALLET_RIGHT = art(0x12);
constexpr u32 ART_DIALOG_LEFT = art(0x13);
constexpr u32 ART_DIALOG_RIGHT = art(0x14);
constexpr u32 ART_ASK_LEAVE = art(0x15);
constexpr u32 ART_ASK_PURCHASE = art(0x16);
constexpr u32 ART_BLACK_COVER = art(0x17);

// Sub-objects of the opening coffin.
constexpr u32 LID = 1, BODY = 2, GOLD_LID = 3, GOLD_BODY = 4, OPENING_EXTRA = 5;
// Parts of the arena object.
constexpr u32 PART_LOW_ROW_0 = 6, PART_LOW_ROW_1 = 7, PART_LOW_ROW_5 = 11, PART_GOLD_COFFIN = 27,
              PART_GLOW = 28;

const light_def keldross_point_light = {LIGHT_POINT,  p_move_light_with_camera, 0x40,
                                        {0.5f, 0.39f, 0.22f, 1.0f}, 20.0f, {0.0f, 8.0f, 0.0f}};

// The ambient bag, kept for the whole run of the program.
u8 noise_taken[28] = {};
// Equals the number of zeros in noise_taken; the two must change together.
s32 noise_left = 28;

// Row 3, column 4 is cell 3 x 26 + 4 = 82.
s32 current_cell() {
    return keldross.row * KELDROSS_COLUMNS + keldross.column;
}

// Gives null once the object behind the handle is gone, so callers test the result. The cast is
// unchecked: T must be the type the handle was set with.
template <class T>
T* live(const qxitem& item) {
    return reinterpret_cast<T*>(qxitem_get(&item));
}

void set_item(qxitem* item, qxhdr* h) {
    qxitem_set(item, h);
}

void show_screen_item(const qxitem& item, bool show) {
    if (auto* o = live<screen_obj>(item)) show ? unhide_screen_obj(o) : hide_screen_obj(o);
}

void show_buttons(bool show) {
    show_screen_item(keldross.purchase_button, show);
    show_screen_item(keldross.exit_button, show);
}

void show_wallet(bool show) {
    for (const qxitem& w : keldross.wallet_bars) show_screen_item(w, show);
    for (const qxitem& t : vault_state.balance_text)
        if (auto* s = live<string_obj>(t)) show ? unhide_string_obj(s) : hide_string_obj(s);
}

// Gives 0 without an object or a raster, so placing a button by its width still works.
s32 screen_obj_width(const screen_obj* o) {
    return o && o->raster ? o->raster->width : 0;
}

// The vault's view of the current cell for the coin operations.
void share_vault_state() {
    // These are copies: call this again after the cursor or buying_again changes and before a coin
    // operation, or that operation works on the previous cell.
    vault_state.player = keldross.player;
    vault_state.pad = keldross.pad;
    vault_state.profile = keldross.profile;
    vault_state.row = keldross.row;
    vault_state.column = keldross.column;
    vault_state.buying_again = keldross.buying_again;
    const coffin_record* r = get_coffin_record(current_cell());
    // Without a record the prize kind is 0, which the coin code does not take for a coin prize.
    vault_state.prize_kind = r ? s32(r->prize_kind) : 0;
    vault_state.prize_value = r ? s32(r->prize_value) : 0;
}

void remove_player_name() {
    if (!keldross.name_shown) return;
    // The fade process goes first, because it would otherwise keep setting the alpha of objects
    // that are being deleted here.
    destroy_qxprocs_pid(PID_KELDROSS_NAME_FADE);
    destroy_screen_objs_oid(OID_KELDROSS_NAME_BARS);
    del_string_obj_by_id(OID_KELDROSS_NAME);
    keldross.name_shown = 0;
}

// Prizes that are marked as unlocked in the profile. Movies and coins are not, so a failed save
// has no mark to take back for them.
bool unlock_prize(u32 prize_kind) {
    return prize_kind == PRIZE_FIGHTER || prize_kind == PRIZE_COSTUME || prize_kind == PRIZE_ARENA;
}

// The detailed coffin showing the cell, or the arena's gold coffin; null when none shows it.
qxsobj* standing_coffin(s32 cell) {
    const coffin_record* r = get_coffin_record(cell);
    // Gold cells use the arena's single gold coffin instead of one from the block.
    if (r && r->gold) return live<qxsobj>(keldross.gold_sobj);
    // Turns the cell into a place within the block: with the block at row 3, column 2, cell 110
    // (row 4, column 6) gives i = 1 and j = 4. A cell outside the block has no detailed coffin.
    const s32 i = cell / KELDROSS_COLUMNS - keldross.block_row;
    const s32 j = cell % KELDROSS_COLUMNS - keldross.block_column;
    if (i < 0 || i >= KELDROSS_BLOCK_ROWS || j < 0 || j >= KELDROSS_BLOCK_COLUMNS) return nullptr;
    return live<qxsobj>(keldross.coffin_subobjects[i * KELDROSS_BLOCK_COLUMNS + j]);
}

qxsobj* opening_part(u32 id) {
    qxobj* o = live<qxobj>(keldross.opening_obj);
    return o ? obj_find_sobj_by_id(o, id) : nullptr;
}

// The model holds a plain and a gold pair of lid and body; the record of the current cell decides
// which lid is in play.
qxsobj* opening_lid() {
    const coffin_record* r = get_coffin_record(current_cell());
    return opening_part(r && r->gold ? GOLD_LID : LID);
}

// Steps the cursor one cell. The direction numbers follow the order of the directions table in
// handle_controller_input: 0 and 1 raise and lower the column, 2 and 3 the row. At an edge it
// returns before the sound, the camera goal and camera_moved, so nothing is refreshed.
void move(s32 direction) {
    switch (direction) {
    case 0:
        if (keldross.column >= KELDROSS_COLUMNS - 1) return;
        ++keldross.column;
        break;
    case 1:
        if (keldross.column <= 0) return;
        --keldross.column;
        break;
    case 2:
        if (keldross.row >= KELDROSS_ROWS - 1) return;
        ++keldross.row;
        break;
    default:
        if (keldross.row <= 0) return;
        --keldross.row;
        break;
    }
    const RwV3d to = keldross_camera_position(keldross.row, keldross.column);
    set_camera_destination(&to);
    // Tells the main loop to refresh the labels and the hidden gold places in this same tick.
    keldross.camera_moved = 1;
    snd_req(SND_KELDROSS_MOVE);
}

// The particles of a label system from its glyphs: all of them, every tick.
void write_glyphs(pfx* e, const keldross_glyph* glyphs, s32 n) {
    pfx_instance* inst = &e->instance;
    pfx_render_frame& f = inst->frames[inst->cur_frame];
    // Without a position buffer there is nothing to fill, and the live count stays as it was.
    if (!f.position) return;
    for (s32 i = 0; i < n && i < inst->capacity; ++i) {
        auto* p = reinterpret_cast<f32*>(f.position + i * f.stride);
        p[0] = glyphs[i].pos.x;
        p[1] = glyphs[i].pos.y;
        p[2] = glyphs[i].pos.z;
        if (f.cell) {
            // The corner tables are filled for at most 128 glyphs, so the number is held to 0..127
            // before it indexes them.
            const s32 g = glyphs[i].glyph < 0 ? 0 : glyphs[i].glyph > 127 ? 127 : glyphs[i].glyph;
            auto* c = reinterpret_cast<f32*>(f.cell + i * f.stride);
            c[0] = inst->cell_u[g];
            c[1] = inst->cell_v[g];
            c[2] = 0.0f;
        }
    }
    inst->live_count = n < inst->capacity ? n : inst->capacity;
}

// The glyph list is rebuilt only when an update is granted, but it is written out on each tick,
// since write_glyphs fills just the frame that is current. The letter and digit routines work the
// same way, with 2 and 4 glyphs for each coffin.
f32 p_coffin_dukrals() {
    update_coffin_dukrals();
    write_glyphs(apfx, keldross_labels.coins, KELDROSS_BLOCK_CELLS);
    return 1.0f;
}
f32 p_coffin_letters() {
    update_coffin_letters();
    write_glyphs(apfx, keldross_labels.letters, 2 * KELDROSS_BLOCK_CELLS);
    return 1.0f;
}
f32 p_coffin_numbers() {
    update_coffin_numbers();
    write_glyphs(apfx, keldross_labels.digits, 4 * KELDROSS_BLOCK_CELLS);
    return 1.0f;
}
// The lid systems share one routine: a system is known by its particle count.
f32 p_opening_coffin_labels() {
    // The counts 1, 2 and 4 stand for coin, letters and digits here and in
    // update_opening_coffin_labels, so they must stay different.
    const s32 n = apfx->instance.capacity;
    update_opening_coffin_labels(n);
    write_glyphs(apfx,
                 n == 1   ? keldross_labels.lid_coin
                 : n == 2 ? keldross_labels.lid_letters
                          : keldross_labels.lid_digits,
                 n);
    return 1.0f;
}

// Creates a particle system whose particles each show one cell of a square glyph sheet. The
// routine runs as the system's process and places the particles. Gives null when the system could
// not be made; the callers then leave its handle unset.
pfx* start_label_system(u32 pid, s32 particles, u32 texture, s32 columns, f32 size, f32 (*routine)()) {
    pfx* e = nullptr;
    pfx_create_raw_userdata(0, 0, particles, PFXRM_POSITION | PFXRM_CELL | PFXRM_TEXTURE_CELLS, 0,
                            nullptr, pid, routine, &e);
    if (!e) return nullptr;
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, KELDROSS_ART_SLOT, texture);
    inst->global_size = size;
    inst->iflags |= PFXI_GLOBAL_SIZE;
    // One cell per glyph: the renderer takes each particle's cell corner when a flip-book is set.
    inst->flipbook.ticks = 1;
    inst->flipbook.cells_shown = 1;
    const f32 cell = 1.0f / f32(columns);
    inst->cell_w = inst->cell_h = cell;
    // Glyph numbers run along the rows of the sheet. With 8 columns, glyph 35 is column 3 of row
    // 4, so its corner is 0.375, 0.5.
    for (s32 k = 0; k < columns * columns && k < 128; ++k) {
        inst->cell_u[k] = f32(k % columns) * cell;
        inst->cell_v[k] = f32(k / columns) * cell;
    }
    e->sort_bias = -100.0f;
    return e;
}

void init_coffin_dukrals() {
    if (pfx* e = start_label_system(PID_KELDROSS_COINS, KELDROSS_BLOCK_CELLS, ART_COIN_GLYPHS, 4, 0.4f,
                                    p_coffin_dukrals))
        set_item(&keldross.label_systems[0], &e->header);
}
void init_coffin_letters() {
    if (pfx* e = start_label_system(PID_KELDROSS_LETTERS, 2 * KELDROSS_BLOCK_CELLS, ART_LETTER_GLYPHS,
                                    8, 0.3f, p_coffin_letters))
        set_item(&keldross.label_systems[1], &e->header);
}
void init_coffin_numbers() {
    if (pfx* e = start_label_system(PID_KELDROSS_DIGITS, 4 * KELDROSS_BLOCK_CELLS, ART_DIGIT_GLYPHS, 4,
                                    0.18f, p_coffin_numbers))
        set_item(&keldross.label_systems[2], &e->header);
}

// Starts the labels of the opening coffin and binds them to its lid, so that they turn with it.
// Their positions are therefore relative to the lid, not to the world as for the block's labels.
void start_lid_systems(qxsobj* lid) {
    const struct {
        u32 pid;
        s32 particles;
        u32 texture;
        s32 columns;
        f32 size;
    } rows[3] = {{PID_LID_COIN, 1, ART_COIN_GLYPHS, 4, 0.4f},       // init_opening_coffin_dukrals
                 {PID_LID_LETTERS, 2, ART_LETTER_GLYPHS, 8, 0.3f},  // init_opening_coffin_letters
                 {PID_LID_DIGITS, 4, ART_DIGIT_GLYPHS, 4, 0.18f}};  // init_opening_coffin_numbers
    for (s32 i = 0; i < 3; ++i) {
        pfx* e = start_label_system(rows[i].pid, rows[i].particles, rows[i].texture, rows[i].columns,
                                    rows[i].size, p_opening_coffin_labels);
        if (!e) continue;
        if (lid) pfx_bind_render_to_sobj(e, lid, 0);
        set_item(&keldross.lid_systems[i], &e->header);
    }
}

void end_lid_systems() {
    for (qxitem& s : keldross.lid_systems) {
        // Destroying the process that drives a system is what ends it here. Clearing the handle
        // afterwards makes a second call harmless.
        if (pfx* e = live<pfx>(s))
            if (qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc))) qxhdr_destroy(&p->header);
        qxitem_clear(&s);
    }
}

// The low-detail rows: three parts of the arena and their clones further back.
void build_low_detail_rows() {
    // The arena supplies rows 0, 1 and 5; the others are clones of these three.
    qxsobj* base[3] = {bgnd_part(PART_LOW_ROW_0), bgnd_part(PART_LOW_ROW_1), bgnd_part(PART_LOW_ROW_5)};
    set_item(&keldross.row_subobjects[0], base[0] ? &base[0]->header : nullptr);
    set_item(&keldross.row_subobjects[1], base[1] ? &base[1]->header : nullptr);
    set_item(&keldross.row_subobjects[5], base[2] ? &base[2]->header : nullptr);
    for (s32 i = 2; i < KELDROSS_LOW_ROWS; ++i) {
        if (i == 5) continue;
        qxsobj* from = i == 10 || i == 20 ? base[0] : i == 15 ? base[2] : base[1];
        // Rows are 5 apart in depth, so a clone moves back 5 for each row between it and its
        // source: row 4 is row 1 moved by 15, row 10 is row 0 moved by 50 and row 15 is row 5
        // moved by 50.
        const f32 further = i == 10 ? 50.0f : i == 20 ? 100.0f : i == 15 ? 50.0f : 5.0f * f32(i - 1);
        if (!from) continue;
        qxsobj* c = clone_sobj(from);
        if (!c) continue;
        c->pos.z -= further;
        update_qxsobj(c);
        set_item(&keldross.row_subobjects[i], &c->header);
    }
    // The glow writes no depth, so it does not hide what is drawn after it.
    if (qxsobj* glow = bgnd_part(PART_GLOW)) glow->render_flags |= QXSOBJ_NO_ZWRITE;
    if (qxsobj* gold = bgnd_part(PART_GOLD_COFFIN)) set_item(&keldross.gold_sobj, &gold->header);
}

void load_coffin_block() {
    qxobj* b = load_model(ART_BLOCK_MODEL, OID_KELDROSS_BLOCK);
    if (!b) return;
    insert_fgnd_qxobj(b);
    b->light_mask = 1;
    b->motion_flags |= 0x40;
    obj_create_sobjs(b);
    for (s32 k = 0; k < KELDROSS_BLOCK_CELLS; ++k) {
        // Sub-object ids start at 1 and the handles at 0, so coffin k has id k + 1.
        // standing_coffin and the main loop rely on this order, row by row.
        qxsobj* s = obj_find_sobj_by_id(b, u32(k + 1));
        set_item(&keldross.coffin_subobjects[k], s ? &s->header : nullptr);
    }
    if (qxsobj* s = obj_find_sobj_by_id(b, 47)) {
        hide_sobj(s);
        s->sort_bias = 1.0f;
        s->render_flags |= QXSOBJ_NO_ZWRITE;
        sobj_create_qxmaterial_by_id(s, 1);
        sobj_use_material_color(s);
        start_sobj_uv_scroll(b, 47, 0.0f, 0.001f, 0.0f, 0.0f);
    }
    // The block's position is that of its first cell, the same rule adjust_level_of_detail uses
    // when it moves the block.
    b->pos = keldross_cell_position(0, 0);
    update_obj_pos(b);
    set_item(&keldross.block_obj, &b->header);
}

void load_opening_coffin() {
    qxobj* o = load_model(ART_OPENING_MODEL, OID_OPENING_COFFIN);
    if (!o) return;
    insert_fgnd_qxobj(o);
    o->light_mask = 1;
    o->motion_flags |= 0x40 | 0x08;
    obj_create_sobjs(o);
    // Each part starts hidden; replace_coffin_with_opening_coffin shows the pair it needs. The
    // lids alone get the spin flag, without which the changing spin in p_zoom_in_and_open_coffin
    // would not turn them.
    for (u32 id : {LID, BODY, GOLD_LID, GOLD_BODY, OPENING_EXTRA})
        if (qxsobj* s = obj_find_sobj_by_id(o, id)) {
            hide_sobj(s);
            if (id == LID || id == GOLD_LID) s->motion_flags |= QXOBJ_SPIN;
        }
    set_item(&keldross.opening_obj, &o->header);
}

void make_vault_art_current() {
    if (!is_section_loading_or_loaded(KELDROSS_ART_SLOT, &sec_deruredoru)) {
        unload_section(KELDROSS_ART_SLOT);
        load_ssf(ssf_dir_deruredoru);
        load_section(KELDROSS_ART_SLOT, &sec_deruredoru);
    }
    // Waits in either case, because the section may have been found still loading.
    wait_for_section_load(KELDROSS_ART_SLOT);
}

void load_prize_picture(s32 cell) {
    const coffin_record* r = get_coffin_record(cell);
    if (!r) return;
    // A card save on the way may have made another container current.
    if (current_ssf.directory != ssf_dir_keldross_art) load_ssf(ssf_dir_keldross_art);
    const qx_file_info* picture = get_qx_file_info_from_current_ssf(r->picture);
    if (!picture || is_section_loading_or_loaded(KELDROSS_PRIZE_SLOT, picture)) return;
    unload_section(KELDROSS_PRIZE_SLOT);
    // Started before the card save, so the picture can arrive during the save and the camera move.
    // move_coffin_picture_to_camera waits for it.
    load_section_async(KELDROSS_PRIZE_SLOT, picture);
}

// move_coffin_picture_to_camera: the prize picture in the middle of the screen; read now when the
// background read did not bring it.
void move_coffin_picture_to_camera(s32 cell) {
    const coffin_record* r = get_coffin_record(cell);
    if (!r) return;
    const u32 art = (r->picture + KELDROSS_PICTURE_SECTION_BASE) << 16;
    // The wait must come before the test, or a picture still on its way would look absent and be
    // read a second time.
    wait_for_section_load(KELDROSS_PRIZE_SLOT);
    if (!is_artid_in_section_slot(KELDROSS_PRIZE_SLOT, art)) {
        if (current_ssf.directory != ssf_dir_keldross_art) load_ssf(ssf_dir_keldross_art);
        if (const qx_file_info* picture = get_qx_file_info_from_current_ssf(r->picture)) {
            unload_section(KELDROSS_PRIZE_SLOT);
            load_section(KELDROSS_PRIZE_SLOT, picture);
        }
    }
    load_2d_pfxobj_xy(KELDROSS_PRIZE_SLOT, OID_PRIZE_PICTURE, art, 0, screen_width / 2 - 128, PRIZE_PICTURE_Y);
}

void wait_for_accept() {
    for (;;) {
        // Sleeping first gives an earlier press a tick to pass before a new one is looked for.
        qxproc_sleep(1.0f);
        if (check_switch_edge(keldross.pad, SW_RDN)) return;
    }
}

// The lid turns by its spin each tick (its spinning is enabled when the model is loaded).
void lid_stop(qxsobj* lid, f32 a) {
    // Sets the exact angle, which removes the overshoot of the last step. The spin must be cleared
    // too, or the lid would go on turning.
    lid->ang.y = a;
    lid->spin.y = 0.0f;
    lid->motion_flags |= QXOBJ_ANG_DIRTY;
    update_qxsobj(lid);
}

// Runs a whole purchase: price check, question, marking the cell, paying and saving, then the
// opening scene. The marks go into the profile before deduct_dukrals because its save has to
// contain them; when it gives 0 they are taken back here, while it restores the coins itself.
void buy() {
    remove_player_name();
    const s32 cell = current_cell();
    const coffin_record* r = get_coffin_record(cell);
    plyr_profile* p = keldross.profile;
    if (!r || !p) return;
    // Needed before the warning, which reads the pad from vault_state to let the player end it.
    share_vault_state();
    if (r->price_kind >= u32(COIN_KINDS) || p->coins[r->price_kind] < r->price) {
        display_price_warning();
        return;
    }
    show_buttons(false);
    // Must be read before the cell's bit is set below, or each purchase would look like a repeated
    // one and no coin prize would be paid.
    keldross.buying_again = get_coffin_bit(p->coffin_bits, cell);
    qxproc_sleep(1.0f);
    if (!do_confirm_dialog(1)) {
        snd_req(SND_KELDROSS_NO);
        show_buttons(true);
        return;
    }
    load_prize_picture(cell);
    // What the purchase changes, to be put back when the card refuses it.
    const s32 bit_before = get_coffin_bit(p->coffin_bits, cell);
    const bool unlocks = unlock_prize(r->prize_kind);
    const s32 unlocked_before =
        unlocks ? is_mark_as_unlocked(p, s32(r->prize_kind), s32(r->prize_value)) : 0;
    set_coffin_bit(p->coffin_bits, cell, 1);
    if (unlocks) mark_as_unlocked(p, s32(r->prize_kind), s32(r->prize_value));
    // Shared a second time to pass on buying_again, which was not yet known at the first call.
    share_vault_state();
    if (deduct_dukrals(r->price, s32(r->price_kind))) {
        snd_req(SND_KELDROSS_BOUGHT);
        p_zoom_in_and_open_coffin();
        return;
    }
    set_coffin_bit(p->coffin_bits, cell, bit_before);
    // A prize that was unlocked before this purchase stays unlocked; only a mark made here is
    // removed.
    if (unlocks && !unlocked_before) mark_as_locked(p, s32(r->prize_kind), s32(r->prize_value));
    snd_req(SND_KELDROSS_NO);
    show_buttons(true);
}

[[noreturn]] void leave_to_mode_select() {
    gamelogic_jump(LEAVE_TAG, p_mode_select);
    // The jump moves the game on to the mode select; this process just sleeps until then and never
    // returns to its caller.
    for (;;) qxproc_sleep(1.0f);
}

void leave() {
    qxproc_sleep(1.0f);
    remove_player_name();
    // The dialog hides the buttons and leaves them hidden, so a refusal has to show them again.
    if (!do_confirm_dialog(2)) {
        snd_req(SND_KELDROSS_NO);
        show_buttons(true);
        return;
    }
    fade_to_black(10);
    // Pictures and texts go before the sections they are drawn from, and after the fade, so their
    // removal is not seen.
    destroy_screen_objs_oid(OID_KELDROSS_PICTURES);
    del_string_obj_by_id(OID_KELDROSS_TEXTS);
    unload_section(KELDROSS_ART_SLOT);
    unload_section(KELDROSS_PRIZE_SLOT);
    leave_to_mode_select();
}

} // namespace

// Columns are 3 apart and rows 5, with the field centred on the origin: cell 0 stands at x -37.5,
// z 62.5, and the last cell at x 37.5, z -62.5. Higher rows lie at lower z.
RwV3d keldross_cell_position(s32 row, s32 column) {
    return {3.0f * f32(column) - 37.5f, 0.0f, 62.5f - 5.0f * f32(row)};
}

// The camera stands 4.4 up and 4.5 in front of the cell: for row 0, column 0 at x -37.5, z 67.
RwV3d keldross_camera_position(s32 row, s32 column) {
    const RwV3d p = keldross_cell_position(row, column);
    return {p.x, 4.4f, p.z + 4.5f};
}

void set_letter_positions_and_values(s32 row, s32 column, s32 opened, f32 x, f32 z,
                                     keldross_glyph out[2]) {
    // The sheet holds a second set of letters 32 places on, used for opened cells: row 2, column 5
    // gives glyphs 2 and 5 while closed, 34 and 37 once opened.
    const s32 style = opened ? 32 : 0;
    out[0] = {{x - 0.14f, 2.38f, z + 0.241f}, row + style};
    out[1] = {{x + 0.14f, 2.38f, z + 0.241f}, column + style};
}

// Splits the price into digits and gives their number, 1 to 4. Prices above 9999 show as 9999. For
// 250 the digits are found as 0, 5, 2 and laid out in reverse, as 2, 5, 0 at offsets -0.15, 0 and
// 0.15.
s32 set_number_positions_and_values(u32 price, f32 x, f32 z, keldross_glyph out[4]) {
    const u32 shown = price > 9999 ? 9999 : price;
    s32 digits[4];
    s32 n = 0;
    for (u32 v = shown;;) {
        digits[n++] = s32(v % 10);
        v /= 10;
        // Tested after the first digit is stored, so a price of 0 still shows one zero.
        if (!v) break;
    }
    for (s32 k = 0; k < 4; ++k) {
        if (k < n) {
            // Most significant first, centres 0.15 apart around x.
            const f32 offset = (f32(k) - f32(n - 1) * 0.5f) * 0.15f;
            out[k] = {{x + offset, 2.07f, z + 0.38f}, digits[n - 1 - k]};
        } else {
            // The system has four particles per coffin whatever the price, so unused ones are
            // parked out of sight.
            out[k] = {{x, KELDROSS_PARKED_Y, z + 0.38f}, 0};
        }
    }
    return n;
}

// The coin kind is itself the glyph number: kind 5 is column 1 of row 1 on the sheet of 4 columns.
void set_dukral_positions_and_colors(u32 kind, f32 x, f32 z, keldross_glyph* out) {
    *out = {{x, 1.66f, z + 0.45f}, s32(kind)};
}

void init_vars() {
    // Must come before the record is cleared, since the handles to the lid systems are in it and
    // they would run on with nothing able to end them.
    end_lid_systems();
    keldross = {};
    keldross_labels = {};
    keldross.camera_moved = 1;
    // One update for each of the block's three label systems.
    keldross.pending_label_updates = 3;
}

namespace {

// Calls lay(glyph index, x, z, cell, hidden) for each coffin of the detailed block.
template <class F>
void for_block_cells(F lay) {
    const s32 current = current_cell();
    for (s32 i = 0; i < KELDROSS_BLOCK_ROWS; ++i)
        for (s32 j = 0; j < KELDROSS_BLOCK_COLUMNS; ++j) {
            const s32 row = keldross.block_row + i, column = keldross.block_column + j;
            const s32 cell = row * KELDROSS_COLUMNS + column;
            const RwV3d p = keldross_cell_position(row, column);
            // The hidden flag is true just for the cell under the cursor, and only while the
            // opening coffin stands in for it.
            lay(i * KELDROSS_BLOCK_COLUMNS + j, p.x, p.z, row, column, cell,
                keldross.hide_current_labels && cell == current);
        }
}

// Below the floor (parked digits are already there).
void bury(keldross_glyph* g, s32 n, bool hidden) {
    if (!hidden) return;
    // Takes the negative of the absolute height, so a digit that is already parked below stays
    // there; a plain change of sign would lift it into view.
    for (s32 k = 0; k < n; ++k) g[k].pos.y = -std::fabs(g[k].pos.y);
}

// All label systems draw on one counter. Each running system asks once a tick, so 3 serves the
// three block systems and 6 also serves the three of the lid. A number that does not match the
// running systems would leave some labels old.
bool take_update() {
    if (keldross.pending_label_updates <= 0) return false;
    --keldross.pending_label_updates;
    return true;
}

// Without a profile each cell counts as closed.
s32 opened(s32 cell) {
    return keldross.profile ? get_coffin_bit(keldross.profile->coffin_bits, cell) : 0;
}

} // namespace

void update_coffin_dukrals() {
    if (!take_update()) return;
    for_block_cells([](s32 k, f32 x, f32 z, s32, s32, s32 cell, bool hidden) {
        const coffin_record* r = get_coffin_record(cell);
        // Without a record the label falls back to coin kind 0, as the digits fall back to a price
        // of 0.
        set_dukral_positions_and_colors(r ? r->price_kind : 0, x, z, &keldross_labels.coins[k]);
        bury(&keldross_labels.coins[k], 1, hidden);
    });
}

void update_coffin_letters() {
    if (!take_update()) return;
    for_block_cells([](s32 k, f32 x, f32 z, s32 row, s32 column, s32 cell, bool hidden) {
        set_letter_positions_and_values(row, column, opened(cell), x, z, &keldross_labels.letters[2 * k]);
        bury(&keldross_labels.letters[2 * k], 2, hidden);
    });
}

void update_coffin_numbers() {
    if (!take_update()) return;
    for_block_cells([](s32 k, f32 x, f32 z, s32, s32, s32 cell, bool hidden) {
        const coffin_record* r = get_coffin_record(cell);
        set_number_positions_and_values(r ? r->price : 0, x, z, &keldross_labels.digits[4 * k]);
        bury(&keldross_labels.digits[4 * k], 4, hidden);
    });
}

// Rebuilds one of the lid's three label sets, chosen by the particle count. The x of 0 and
// LID_ROW_DEPTH are relative to the lid. The letters use the opened style, because the cell has
// just been bought.
void update_opening_coffin_labels(s32 particles) {
    if (!take_update()) return;
    const coffin_record* r = get_coffin_record(current_cell());
    if (!r) return;
    if (particles == 1) set_dukral_positions_and_colors(r->price_kind, 0.0f, LID_ROW_DEPTH, keldross_labels.lid_coin);
    if (particles == 2)
        set_letter_positions_and_values(keldross.row, keldross.column, 1, 0.0f, LID_ROW_DEPTH,
                                        keldross_labels.lid_letters);
    if (particles == 4) set_number_positions_and_values(r->price, 0.0f, LID_ROW_DEPTH, keldross_labels.lid_digits);
}

// Lets the detailed block follow the cursor and shows or hides the low-detail row at its far end.
// It compares the cursor with last_row and last_column and shifts by at most one, so it must run
// after each single step; a jump over several cells would leave the block behind.
void adjust_level_of_detail() {
    auto show_row = [](s32 i, bool show) {
        if (qxsobj* s = live<qxsobj>(keldross.row_subobjects[i])) show ? unhide_sobj(s) : hide_sobj(s);
    };
    const s32 row = keldross.row, column = keldross.column;
    bool moved = false;
    // Going to row 2 moves the block from row 0 to 1 and hides low row 0; going back to row 1
    // undoes both. From row 22 on the block stays at 21, so it does not run past the last rows.
    if (row > keldross.last_row && row >= 2 && row <= 22) {
        show_row(row - 2, false);
        ++keldross.block_row;
        moved = true;
    } else if (row < keldross.last_row && row >= 1 && row <= 21) {
        show_row(row - 1, true);
        --keldross.block_row;
        moved = true;
    }
    // The block follows from column 5 on, keeping four columns to the left of the cursor, and
    // stops at 17 when the cursor reaches column 21.
    if (column > keldross.last_column && column >= 5 && column <= 21) {
        ++keldross.block_column;
        moved = true;
    } else if (column < keldross.last_column && column >= 4 && column <= 20) {
        --keldross.block_column;
        moved = true;
    }
    // Stored even when the block stayed where it was, or the next step would be compared with an
    // old place.
    keldross.last_row = row;
    keldross.last_column = column;
    if (!moved) return;
    if (qxobj* b = live<qxobj>(keldross.block_obj)) {
        b->pos = keldross_cell_position(keldross.block_row, keldross.block_column);
        update_obj_pos(b);
    }
}

void handle_controller_input() {
    // No input is taken until the camera's data exists.
    if (!camera_pdata) return;
    static constexpr s32 directions[4] = {SW_LRT, SW_LLT, SW_LUP, SW_LDN};
    const s32 pad = keldross.pad;
    bool pressed = false;
    for (s32 d = 0; d < 4 && !pressed; ++d) {
        if (!check_switch_edge(pad, directions[d])) continue;
        // The newest press replaces any direction still held, so at most one entry of held is set
        // and one counter is enough for the repeat.
        for (s32& h : keldross.held) h = 0;
        keldross.held[d] = 1;
        keldross.repeat_counter = 0;
        move(d);
        pressed = true;
    }
    if (!pressed)
        for (s32 d = 0; d < 4; ++d) {
            if (!keldross.held[d]) continue;
            // A released direction also clears the counter, so the next hold waits its full time
            // again.
            if (!check_switch(pad, directions[d])) {
                keldross.held[d] = 0;
                keldross.repeat_counter = 0;
                continue;
            }
            if (++keldross.repeat_counter > REPEAT_AFTER) {
                // Goes back to 25 rather than 0, which makes the following repeats quicker than
                // the first.
                keldross.repeat_counter = REPEAT_AGAIN;
                move(d);
            }
            break;
        }
    // A new direction press puts off the purchase but not the leaving. Both calls sleep inside
    // this process, so the main loop goes no further until they return.
    if (!pressed && check_switch_edge(pad, SW_RDN))
        buy();
    else if (check_switch_edge(pad, SW_RLT))
        leave();
}

f32 p_redeem_zentharo_main_loop() {
    handle_controller_input();
    // Granted in the same pass as the block's shift below, with no sleep between, so the label
    // systems already find the new block position when they rebuild.
    if (keldross.camera_moved) keldross.pending_label_updates = 3;
    adjust_level_of_detail();
    if (keldross.camera_moved) {
        for (s32 i = 0; i < KELDROSS_BLOCK_ROWS; ++i)
            for (s32 j = 0; j < KELDROSS_BLOCK_COLUMNS; ++j) {
                qxsobj* s = live<qxsobj>(keldross.coffin_subobjects[i * KELDROSS_BLOCK_COLUMNS + j]);
                if (!s) continue;
                // The block's coffins show other cells after each shift, so their visibility is
                // worked out again: a gold cell hides its plain coffin to leave the place to the
                // gold one.
                const coffin_record* r = get_coffin_record((keldross.block_row + i) * KELDROSS_COLUMNS +
                                                           keldross.block_column + j);
                r && r->gold ? hide_sobj(s) : unhide_sobj(s);
            }
    }
    // Cleared last because two steps above read it. init_vars sets it, so the first pass also does
    // the full refresh.
    keldross.camera_moved = 0;
    return 1.0f;
}

// Asks for a purchase (kind 1) or for leaving (other kinds) and waits for the answer: 1 for yes, 0
// for no. It removes its own pictures but leaves the buttons hidden, so the caller must show them
// when the vault goes on.
s32 do_confirm_dialog(s32 kind) {
    const s32 x = screen_width / 2 - 192;
    screen_obj* pieces[3] = {
        load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, ART_DIALOG_LEFT, 0, x, 290),
        load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, ART_DIALOG_RIGHT, 0, x + 256, 290),
        load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, kind == 1 ? ART_ASK_PURCHASE : ART_ASK_LEAVE,
                          0, x + 51, 360)};
    // The question overlaps both halves of the panel, so it has to lie in front.
    if (pieces[2]) screen_obj_to_front(pieces[2]);
    show_buttons(false);
    snd_req(SND_KELDROSS_NO);
    s32 answer = -1;
    while (answer < 0) {
        qxproc_sleep(1.0f);
        if (check_switch_edge(keldross.pad, SW_RDN)) answer = 1;
        else if (check_switch_edge(keldross.pad, SW_RLT)) answer = 0;
    }
    for (screen_obj* o : pieces)
        if (o) destroy_screen_obj(o);
    return answer;
}

// Breaks the text into lines at most 550 wide and centres each one, starting 40 below the
// picture's y. Nothing is drawn when the text is absent or empty or the font is not loaded.
void display_prize_description(s32 cell) {
    const char* text = get_coffin_prize_description(cell);
    if (!text || !*text || !font_table[PRIZE_FONT].record) return;
    const pfxfont_metrics* metrics = &font_table[PRIZE_FONT].record->metrics;
    s32 y = PRIZE_PICTURE_Y - 40;
    for (const char* start = text; *start;) {
        const char* end = last_letter_on_this_line(metrics, start, PRIZE_TEXT_WIDTH);
        char line[PFXFONT_TEXT_MAX] = {};
        // A line too long for the buffer is cut to fit, with the last byte left as the closing
        // zero. The next line still starts after the full one, so the cut part is not drawn.
        const size_t n = size_t(end - start) < sizeof line - 1 ? size_t(end - start) : sizeof line - 1;
        std::memcpy(line, start, n);
        string_center_xy(OID_PRIZE_TEXT, PRIZE_FONT, line, screen_width / 2, y);
        y -= s32(metrics->line_height);
        // The space or line feed at the break is skipped, so the next line does not begin with it.
        start = end + (*end == ' ' || *end == 10 ? 1 : 0);
        if (end == start && !*end) break;
    }
}

void replace_coffin_with_opening_coffin(s32 cell) {
    // Hidden before the opening model takes its place, or both coffins would be drawn in the same
    // spot.
    if (qxsobj* s = standing_coffin(cell)) hide_sobj(s);
    keldross.hide_current_labels = 1;
    const coffin_record* r = get_coffin_record(cell);
    const bool gold = r && r->gold;
    if (qxobj* o = live<qxobj>(keldross.opening_obj)) {
        o->pos = keldross_cell_position(cell / KELDROSS_COLUMNS, cell % KELDROSS_COLUMNS);
        update_obj_pos(o);
    }
    for (u32 id : {gold ? GOLD_BODY : BODY, gold ? GOLD_LID : LID})
        if (qxsobj* s = opening_part(id)) unhide_sobj(s);
    // Starts closed and at rest, whatever angle an earlier purchase left.
    if (qxsobj* lid = opening_lid()) lid_stop(lid, 0.0f);
    start_lid_systems(opening_lid());
    // Six updates, because the three lid systems now run beside the block's three. The block must
    // rebuild as well, to bury the labels of this cell.
    keldross.pending_label_updates = 6;
}

void replace_opening_coffin_with_standard_coffin(s32 cell) {
    // Hides both pairs, so there is no need to know which one was shown.
    for (u32 id : {LID, BODY, GOLD_LID, GOLD_BODY})
        if (qxsobj* s = opening_part(id)) hide_sobj(s);
    end_lid_systems();
    if (qxsobj* s = standing_coffin(cell)) unhide_sobj(s);
    keldross.hide_current_labels = 0;
    // Back to three updates now that the lid systems are gone; with hide_current_labels cleared,
    // they bring the cell's labels up again.
    keldross.pending_label_updates = 3;
}

// Plays the scene after a paid purchase, from the camera's approach to the shut lid, and blocks
// its caller until then. The coins are already saved, so this only shows the result. What it hides
// or slows down at the start it must restore at the end: buttons, wallet, camera speed and the
// standing coffin.
f32 p_zoom_in_and_open_coffin() {
    const s32 cell = current_cell();
    const coffin_record* r = get_coffin_record(cell);
    // 1.
    if (camera_pdata) camera_pdata->speed_scale = 0.5f;
    show_buttons(false);
    show_wallet(false);
    // 2.
    const RwV3d p = keldross_cell_position(keldross.row, keldross.column);
    replace_coffin_with_opening_coffin(cell);
    // 3.
    const RwV3d near = {p.x + 0.8f, p.y + 0.7f, p.z + 4.0f};
    const RwV3d near_angle = {-0.1f, kQxPi + 0.3f, 0.0f};
    set_camera_destination(&near);
    set_camera_target_angle(&near_angle);
    while (!camera_is_at_destination()) {
        qxproc_sleep(1.0f);
        // A press puts the camera at its goal, which then ends the loop at its next test.
        if (check_switch_edge(keldross.pad, SW_RDN)) camera_glitch_to_destination();
    }
    // 4.
    qxproc_sleep(30.0f);
    qxsobj* lid = opening_lid();
    if (lid) {
        snd_req(SND_LID_OPENS);
        while (lid->ang.y < LID_OPEN) {
            // Raising the spin rather than the angle makes the lid start slowly and gather speed.
            lid->spin.y += LID_ACCEL;
            qxproc_sleep(1.0f);
        }
        snd_req(SND_LID_OPEN);
        shake_camera(2, 0.01f);
        // The last step may carry the lid past 1.55, so it is set back to exactly that. The
        // closing loop below needs this, as it does not run for an angle above LID_OPEN.
        lid_stop(lid, LID_OPEN);
    }
    // 5.
    const RwV3d spread = {p.x, p.y - 0.2f, p.z + 1.0f};
    set_fog_spread_origin(&spread);
    qxproc_sleep(60.0f);
    // 6.
    move_coffin_picture_to_camera(cell);
    display_prize_description(cell);
    // A number outside the five table entries plays no sound.
    if (r && r->award_sound < 5) snd_req(award_sound_table[r->award_sound]);
    screen_obj* go_on = load_2d_pfxobj(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, ART_CONTINUE_BUTTON, 0);
    if (go_on) {
        go_on->x = screen_width - 50 - screen_obj_width(go_on);
        go_on->y = 398;
    }
    // 7.
    wait_for_accept();
    qxproc_sleep(1.0f);
    if (go_on) destroy_screen_obj(go_on);
    destroy_screen_objs_oid(OID_PRIZE_PICTURE);
    del_string_obj_by_id(OID_PRIZE_TEXT);
    // 8.
    if (lid) {
        snd_req(SND_LID_CLOSES);
        // The spin now falls from 0 into negative values, so the lid turns back with growing
        // speed. lid_stop then removes any step past zero.
        while (lid->ang.y > 0.0f && lid->ang.y <= LID_OPEN) {
            lid->spin.y -= LID_ACCEL;
            qxproc_sleep(1.0f);
        }
        snd_req(SND_LID_SHUT);
        lid_stop(lid, 0.0f);
    }
    // 9.
    qxproc_sleep(30.0f);
    const RwV3d back = keldross_camera_position(keldross.row, keldross.column);
    // The way back is not waited for; the coffin swap and the coin count go on while the camera
    // travels.
    set_camera_destination(&back);
    set_camera_target_angle(&keldross_angle);
    if (camera_pdata) camera_pdata->speed_scale = 1.0f;
    show_buttons(true);
    show_wallet(true);
    // 10.
    replace_opening_coffin_with_standard_coffin(cell);
    // buying_again still tells whether the cell had been opened before this purchase, so a coin
    // prize is counted up the first time only. The wallet is shown by now, so the count can be
    // seen.
    share_vault_state();
    award_dukrals();
    return 1.0f;
}

void init_heads_up_display() {
    const s32 w = screen_width;
    if (screen_obj* b = load_2d_pfxobj(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, ART_PURCHASE_BUTTON, 0)) {
        // Placed by its own width, so the right edge stays 50 from the screen's edge.
        b->x = w - 50 - screen_obj_width(b);
        b->y = 398;
        set_item(&keldross.purchase_button, &b->header);
    }
    if (screen_obj* b = load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, ART_EXIT_BUTTON, 0, 50, 398))
        set_item(&keldross.exit_button, &b->header);
    load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_NAME_BARS, ART_NAME_BAR_LEFT, 0, w / 2 - 192, 302);
    load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_NAME_BARS, ART_NAME_BAR_RIGHT, 0, w / 2 - 192 + 256, 302);
    const u32 wallet[2] = {ART_WALLET_LEFT, ART_WALLET_RIGHT};
    const s32 wallet_x[2] = {10, 522};
    for (s32 i = 0; i < 2; ++i)
        if (screen_obj* b = load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_PICTURES, wallet[i], 0, wallet_x[i], 0))
            set_item(&keldross.wallet_bars[i], &b->header);
    if (keldross.profile) {
        char name[PROFILE_NAME_BYTES] = {};
        // Copies one byte less than the buffer holds, so the name ends in a zero even when it
        // fills the profile's field. An empty name is drawn as a single space.
        std::memcpy(name, keldross.profile->name, PROFILE_NAME_BYTES - 1);
        string_center_xy(OID_KELDROSS_NAME, 3, name[0] ? name : " ", w / 2, 353);
    }
    // Lets both p_fade_player_name and remove_player_name know that there is something to remove.
    keldross.name_shown = 1;
    display_player_dukrals();
}

void display_player_dukrals() {
    for (s32 k = 0; k < COIN_KINDS; ++k) {
        // An earlier text is destroyed before its handle is reused, so a second call replaces the
        // balances instead of drawing over them. The coin code counts these same texts up and
        // down.
        if (auto* s = live<string_obj>(vault_state.balance_text[k])) destroy_string_obj(s);
        qxitem_clear(&vault_state.balance_text[k]);
        char text[32];
        format_value_to_display(text, keldross.profile ? keldross.profile->coins[k] : 0);
        string_obj* s = string_center_xy(OID_KELDROSS_TEXTS, 0, text, dukral_string_positions[k].x,
                                         dukral_string_positions[k].y);
        set_item(&vault_state.balance_text[k], s ? &s->header : nullptr);
    }
}

f32 p_fade_player_name() {
    qxproc_sleep(120.0f);
    // Tested once after the wait. A name removed during the fade is no problem, since
    // remove_player_name ends this process first.
    if (keldross.name_shown) {
        for (s32 a = 255; a > 2; a -= 2) {
            pfx_2d_obj_set_alpha_by_id(OID_KELDROSS_NAME_BARS, u8(a));
            pfx_2d_font_set_alpha_by_id(OID_KELDROSS_NAME, u8(a));
            qxproc_sleep(1.0f);
        }
        destroy_screen_objs_oid(OID_KELDROSS_NAME_BARS);
        del_string_obj_by_id(OID_KELDROSS_NAME);
        keldross.name_shown = 0;
    }
    return -1.0f;
}

// Fades the black cover away behind the title in 127 ticks, holds the title for 60 and fades it
// out in 63, about 250 ticks in all. It runs beside the camera's opening move, and
// p_redeem_zentharo ends it early when the player skips.
f32 p_display_keldross_title() {
    screen_obj* cover = load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_COVER, ART_BLACK_COVER, 0, -50, -50);
    if (cover) {
        cover->scale_x = 50.0f;
        cover->scale_y = 40.0f;
    }
    screen_obj* title = load_2d_pfxobj_xy(KELDROSS_ART_SLOT, OID_KELDROSS_TITLE, ART_TITLE, 0,
                                          screen_width / 2 - 256, 120);
    // The cover is stretched over the whole screen, so the title has to be brought in front of it.
    if (title) screen_obj_to_front(title);
    for (s32 a = 255; a > 2; a -= 2) {
        if (cover) pfx_2d_obj_set_alpha(cover, u8(a));
        qxproc_sleep(1.0f);
    }
    if (cover) pfx_2d_obj_set_alpha(cover, 1);
    qxproc_sleep(60.0f);
    for (s32 a = 255; a > 4; a -= 4) {
        if (title) pfx_2d_obj_set_alpha(title, u8(a));
        qxproc_sleep(1.0f);
    }
    if (title) destroy_screen_obj(title);
    return -1.0f;
}

s32 keldross_noises_left() {
    return noise_left;
}

f32 p_play_random_noise() {
    // Once each sound has been played the bag is filled again, so none repeats before all 28 have
    // been heard.
    if (noise_left <= 0) {
        std::memset(noise_taken, 0, sizeof noise_taken);
        noise_left = 28;
    }
    // Picks among the untaken sounds only: with three left, a pick of 1 skips the first of them
    // and plays the second.
    s32 pick = s32(randu0(u32(noise_left)));
    for (s32 i = 0; i < 28; ++i) {
        if (noise_taken[i]) continue;
        if (pick-- == 0) {
            // The second value falls between -2 and 2, so the sounds come from changing sides.
            pan_snd_req(background_sounds[i], f32(s32(randu0(5)) - 2));
            noise_taken[i] = 1;
            --noise_left;
            break;
        }
    }
    // The next noise follows after 480 ticks plus a random part below 180.
    return 480.0f + f32(randu0(180));
}

f32 p_move_light_with_camera() {
    if (qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item)); cam && light_obj) {
        // Follows the camera in x and z but keeps its height of 8, the same as in
        // keldross_point_light.
        light_obj->pos = {cam->pos.x, 8.0f, cam->pos.z};
        update_obj_pos(light_obj);
    }
    return 1.0f;
}

// Builds the vault in a fixed order and then turns into the main loop. The world and the state are
// emptied first, the data is checked before any vault art is loaded, and the display comes on only
// when everything stands. A missing data file sends the player back to the mode select.
f32 p_redeem_zentharo() {
    // 1.
    turn_camera_off();
    create_empty_world();
    init_camera();
    init_vars();
    unload_section(KELDROSS_PRIZE_SLOT);
    current_bgnd = KELDROSS_ARENA;
    load_background(KELDROSS_ARENA);
    // 2. Without the vault's data there is no vault: back to the mode select.
    keldross.data_present = load_keldross_data();
    if (!keldross.data_present) leave_to_mode_select();
    // 3.
    make_vault_art_current();
    // Must follow the data and the vault art, since loading those can make other containers
    // current; the prize pictures are looked up in the current one.
    load_ssf(ssf_dir_keldross_art);
    setup_sound_banks(5);
    set_background_color(0, 0, 0, 255);
    // Font 3 draws the player's name, 11 the prize text and 0 the balances.
    for (s32 f : {3, 11, 0}) load_font(f);
    set_game_state(GAME_STATE_KELDROSS);
    // 4. to 6.
    build_low_detail_rows();
    load_coffin_block();
    load_opening_coffin();
    // 7.
    set_bgnd_fog(0.07f, 0.07f, 0.07f, 1.0f, 1.0f, -100.0f, 1);
    start_tunes();
    // 8.
    if (camera_proc) xfer_proc(camera_proc, p_redeem_zentharo_camera_proc);
    qxproc_sleep(2.0f);
    // 9.
    load_light(&keldross_point_light, &bgnd_light_list, nullptr);
    // 10.
    keldross.pad = s32(menu_pad);
    // Pad 0 plays with the first profile and any other pad with the second, while keldross.pad
    // keeps the real pad for input.
    keldross.player = keldross.pad == 0 ? 0 : 1;
    keldross.profile = keldross.player == 0 ? &p1_profile : &p2_profile;
    share_vault_state();
    // 11.
    init_coffin_dukrals();
    init_coffin_letters();
    init_coffin_numbers();
    start_pfx_fog_coffin_tomb();
    create_qxproc_generic_bigstack(PID_KELDROSS_TITLE, PRIORITY_KELDROSS, p_display_keldross_title,
                                   sizeof(qxhdr), nullptr);
    // 12.
    qxproc_sleep(1.0f);
    turn_camera_on();
    turn_display_on();
    turn_controllers_on();
    controller_removed_check();
    // 13.
    while (!keldross_intro_done()) {
        if (check_switch_edge(keldross.pad, SW_RDN)) {
            destroy_screen_objs_oid(OID_KELDROSS_TITLE);
            destroy_screen_objs_oid(OID_KELDROSS_COVER);
            // Skipping removes the title's pictures and its process together, then brings the
            // camera's opening move to its end.
            destroy_qxprocs_pid(PID_KELDROSS_TITLE);
            finish_keldross_intro();
            break;
        }
        qxproc_sleep(1.0f);
    }
    // 14.
    init_heads_up_display();
    // Started after the display is built, because the fade looks at name_shown only once, when its
    // wait is over.
    create_qxproc_generic_bigstack(PID_KELDROSS_NAME_FADE, PRIORITY_KELDROSS, p_fade_player_name,
                                   sizeof(qxhdr), nullptr);
    create_qxproc_generic_bigstack(PID_KELDROSS_NOISE, PRIORITY_KELDROSS, p_play_random_noise,
                                   sizeof(qxhdr), nullptr);
    // The process carries on as the main loop, which runs again each tick by returning 1.0.
    jump_sleep(p_redeem_zentharo_main_loop, 1.0f);
    return 1.0f;
}
