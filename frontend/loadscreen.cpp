/*
 * Shows a two-part loading picture and a meter while a caller's files are opened.
 * display_load_meter_a_b resets the shared flags, draws a row, loads its section and starts
 * p_load_screen_a_b as a process. That process builds the pieces on its first run, then resizes
 * the meter each tick from num_files_loaded until f_load_finished is set. load_progress_item holds
 * the meter and also tells later runs that the screen is already built.
 */
#include "frontend/loadscreen.h"

#include "assets/section.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "render/image.h"

#include <initializer_list>

// The catalogue's records of the mini-games' loading pictures.
extern const qx_file_info sec_loading_hgv_1, sec_loading_hgv_2, sec_loading_hgv_3, sec_loading_hgv_4;
extern const qx_file_info sec_loading_lvk_1, sec_loading_lvk_2, sec_loading_lvk_3, sec_loading_lvk_4,
    sec_loading_lvk_5, sec_loading_lvk_6;

namespace {

// The section goes in the high 16 bits and the entry in the low ones: art(1, 138) is 0x1008A.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}
constexpr u32 ART_METER = art(1, 138);
constexpr u32 ART_METER_FRAME = art(1, 137);
constexpr u32 ART_LINE = art(1, 139);
constexpr s32 GAME_ART_ANY = 18;

#define ROW(name, section) {&sec_##name, art(section, 0), art(section, 1)}

screen_obj* piece(s32 slot, u32 artid, s32 x, s32 y) {
    return load_2d_pfxobj_xy(slot, OID_LOAD_METER, artid, 0, x, y);
}

// The first run's pieces; false without the meter.
bool build_load_screen() {
    screen_obj* meter = load_2d_pfxobj(GAME_ART_ANY, OID_LOAD_METER, ART_METER, 0);
    if (!meter) return false;
    // Stored before the other pieces are made, so the next run finds the meter and does not build
    // a second screen.
    qxitem_set(&load_progress_item, &meter->header);
    const loadscreen_pic_row* row = loadscreen_entry;
    s32 right_y = 112;
    if (row) {
        piece(s32(SLOT_LOADING_PICTURE), row->left_artid, 0, 112);
        if (screen_obj* r = piece(s32(SLOT_LOADING_PICTURE), row->right_artid, 512, 112))
            right_y = r->y;
    }
    screen_obj* frame = piece(GAME_ART_ANY, ART_METER_FRAME, 334, 115);
    if (frame) screen_obj_to_front(frame);
    // With right_y at 112 the two lines stand at 109 and 369, just above and below the picture
    // band.
    for (s32 y : {right_y - 3, right_y + 257})
        if (screen_obj* line = piece(GAME_ART_ANY, ART_LINE, 0, y)) {
            line->flags |= SCREEN_OBJ_FADE_BOX;
            line->scale_x = 640.0f;
            line->scale_y = 1.0f;
            screen_obj_to_front(line);
        }
    meter->flags |= SCREEN_OBJ_FADE_BOX;
    meter->scale_y = 1.0f;
    // Placed relative to the frame, or to the frame's intended place when it could not be made:
    // 334 + 59 = 393.
    meter->x = (frame ? frame->x : 334) + 59;
    meter->y = (frame ? frame->y : 115) + 23;
    screen_obj_to_front(meter);
    return true;
}

} // namespace

const loadscreen_pic_row hgv_loading_pic_tbl[HGV_LOADING_PICS] = {
    ROW(loading_hgv_1, 0x109), ROW(loading_hgv_2, 0x10A), ROW(loading_hgv_3, 0x10B),
    ROW(loading_hgv_4, 0x10C)};
const loadscreen_pic_row lvk_loading_pic_tbl[LVK_LOADING_PICS] = {
    ROW(loading_lvk_1, 0x10F), ROW(loading_lvk_2, 0x110), ROW(loading_lvk_3, 0x111),
    ROW(loading_lvk_4, 0x112), ROW(loading_lvk_5, 0x113), ROW(loading_lvk_6, 0x114)};
#undef ROW

const loadscreen_pic_row* loadscreen_entry = nullptr;
f32 loadscreen_num_files = 1.0f;
qxitem load_progress_item = {};

f32 load_meter_width(s32 finished, u32 files_loaded, f32 expected) {
    if (finished) return 0.5f * LOAD_METER_FULL;
    // Guards the division below. With 10 files expected, 5 loaded give 45.75 and 10 give 91.5, the
    // finished width.
    if (expected <= 0.0f) return 0.0f;
    return 0.5f * LOAD_METER_FULL * f32(files_loaded) / expected;
}

void display_load_meter_a_b(const loadscreen_pic_row* table, s32 rows,
                            const ssf_dir_entry* container, f32 expected_files) {
    f_load_finished = 0;
    f_load_meter_active = 1;
    // Cleared before the process starts; a meter left from an earlier screen would make it skip
    // the build.
    qxitem_clear(&load_progress_item);
    init_file_loading_table();
    unload_section(SLOT_LOADING_PICTURE);
    if (container) load_ssf(container);
    loadscreen_entry = table && rows > 0 ? &table[randu0(u32(rows))] : nullptr;
    loadscreen_num_files = expected_files;
    if (loadscreen_entry) load_section(SLOT_LOADING_PICTURE, loadscreen_entry->file);
    create_qxproc_generic_tinystack(PID_LOAD_SCREEN, PRIORITY_FIGHT_SCREEN, p_load_screen_a_b,
                                    sizeof(qxpdata_generic) + 8, nullptr);
}

f32 p_load_screen_a_b() {
    if (!qxitem_get(&load_progress_item) && !build_load_screen()) {
        f_load_meter_active = 0;
        return -1.0f;
    }
    if (auto* meter = reinterpret_cast<screen_obj*>(qxitem_get(&load_progress_item)))
        meter->scale_x = load_meter_width(f_load_finished, num_files_loaded, loadscreen_num_files);
    if (!f_load_finished) return 1.0f;
    // The finished width was set above, so it stays visible for these 6 ticks.
    qxproc_sleep(6.0f);
    destroy_screen_objs_oid(OID_LOAD_METER);
    qxitem_clear(&load_progress_item);
    f_load_meter_active = 0;
    return -1.0f;
}
