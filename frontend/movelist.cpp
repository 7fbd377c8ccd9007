/*
 * Runs the move list as two processes that go on while the game is paused: one owns the screen,
 * the other waits for it to end and then brings the pause menu back. The screen process sets the
 * game's 2D lists aside, runs the fighter's script to fill the move lists, builds the fixed art,
 * then the titles and window bounds, then the lines, and loops on input. The order matters, since
 * the bounds come from the counts the script leaves and the lines from the bounds. The steps share
 * one record through movelist_pdata.
 */
#include "frontend/movelist.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/fight_styles.h"
#include "frontend/controller.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The move-list container and its art, named by the catalogue.
extern const qx_file_info sec_movelist_art;
extern const ssf_dir_entry ssf_dir_movelist_data[];

// Nonzero from the screen process's first run until end_movelist or the record's destructor clears
// it. The waiting process polls it.
u32 movelist_active = 0;
// The running screen's record, for the steps and add_move_desc, which get no record as an
// argument. While it is null the steps answer 0 and add_move_desc reports an error.
movelist_data* movelist_pdata = nullptr;

namespace {

constexpr s32 PRIORITY_MOVELIST = 27;
constexpr s32 PRIORITY_MOVELIST_WAIT = 28;
constexpr s32 GAME_STATE_TEXT_WINDOW = 10;
constexpr u32 SLOT_MOVELIST_ART = 16;
constexpr s32 ANY_SLOT = 18;
constexpr u32 ART_FADE_BOX = 0x10086;
constexpr u32 ART_MOVELIST = 0x3530000; // entries 0..6
constexpr s32 COMMON_TITLE_WIDTH = 223;

constexpr u32 SND_MOVE = 463;
constexpr u32 SND_SWITCH_LIST = 464;
constexpr u32 SND_BACK = 466;

constexpr s32 FONT_NAME = 8;
constexpr s32 FONT_COUNTER = 0;
constexpr s32 FONT_BUTTONS = 9;
constexpr s32 FONT_FIGHTER = 7;

constexpr s32 LINE_STEP = 49;
constexpr s32 FIRST_LINE_Y = 343;
constexpr s32 FIRST_BAR_Y = 321;
constexpr s32 EXPOSED_ABOVE_Y = 392;
constexpr s32 EXPOSED_BELOW_Y = 98;
constexpr s32 TEXT_X = 84;
constexpr s32 BUTTONS_RIGHT_X = 555;
constexpr s32 SECOND_LINE_DY = 20;
constexpr s32 COUNTER_X = 142, COUNTER_Y = 105;
constexpr s32 TITLE_RIGHT = 535, TITLE_Y = 374;
constexpr s32 LEFT_ARROW_RIGHT = 516;
constexpr s32 HELD_REPEAT_TICKS = 9;
constexpr s32 PAGE = 5;

enum arrow { ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT };

// The cast is unchecked, so the caller must name the type that was stored in the item.
template <class T> T* live(const qxitem& item) {
    return reinterpret_cast<T*>(qxitem_get(&item));
}

// The remainder of a negative value is negative in C++, hence the added n: wrap(-1, 5) is (-1 + 5)
// % 5 = 4. n must be above zero.
s32 wrap(s32 value, s32 n) {
    return ((value % n) + n) % n;
}

movelist_list& active_list(movelist_data* d) {
    return d->lists[d->active_list];
}

// The screen's objects belong to its process: they go when it ends, however it ends.
void own(qxhdr* obj) {
    if (obj && aproc) qx_insert(obj, &aproc->owned_list);
}

screen_obj* picture(qxitem* item, s32 slot, u32 art, s32 x, s32 y, u32 oid, bool fade_object) {
    screen_obj* obj = load_2d_pfxobj_xy(slot, oid, art, 0, x, y);
    // The item is set even when the load failed, to null, so it does not keep pointing at an
    // earlier object.
    qxitem_set(item, obj ? &obj->header : nullptr);
    if (!obj) return nullptr;
    if (fade_object) {
        pull_screen_obj(obj);
        insert_fade_obj(obj);
    }
    own(&obj->header);
    return obj;
}

string_obj* text(qxitem* item, s32 font, const char* s, s32 x, s32 y, u32 oid) {
    string_obj* obj = string_left_xy(oid, font, s, x, y);
    qxitem_set(item, obj ? &obj->header : nullptr);
    own(obj ? &obj->header : nullptr);
    return obj;
}

s32 text_width(s32 font, const char* s) {
    return pfxfont_get_width(&font_table[font].record->metrics, s);
}

// A text object's new contents at (x, y); align 0 left, 1 right, 2 centred on x.
void reset_text(string_obj* obj, s32 font, const char* s, s32 x, s32 y, s32 align) {
    pfxfont_string_set(&obj->string, font_table[font].record, s);
    // align is also the divisor of the width: 1 shifts by all of it, so the text ends at x, and 2
    // by half. A text 100 wide at x 555 starts at 455 with align 1. Zero is tested first, so there
    // is no division by it.
    const s32 shift = align ? text_width(font, s) / align : 0;
    obj->x = f32(x - shift);
    obj->y = f32(y);
    unhide_string_obj(obj);
}

// The text of item, made at its first use and re-set after that.
bool put_text(qxitem* item, s32 font, const char* s, s32 x, s32 y, s32 align, u32 oid) {
    string_obj* obj = live<string_obj>(*item);
    if (!obj) obj = text(item, font, s, x, y, oid);
    if (!obj) return false;
    // A text made just now passes through here too, because text() places it left-aligned and this
    // call applies the alignment. It also brings back a text that hide_slots hid.
    reset_text(obj, font, s, x, y, align);
    return true;
}

void show_screen(const qxitem& item, bool shown) {
    if (screen_obj* obj = live<screen_obj>(item)) {
        if (shown)
            unhide_screen_obj(obj);
        else
            hide_screen_obj(obj);
    }
}

void show_string(const qxitem& item, bool shown) {
    if (string_obj* obj = live<string_obj>(item)) {
        if (shown)
            unhide_string_obj(obj);
        else
            hide_string_obj(obj);
    }
}

s32 title_width(const movelist_data* d, s32 list) {
    // The common list is answered first, so styles is not indexed with 3. For the others, a
    // missing player counts as style 0 and a style number beyond the table gives width 0.
    if (list == MOVELIST_COMMON) return COMMON_TITLE_WIDTH;
    const u32 style = d->plyr ? d->plyr->styles[list].style : 0;
    return style < NUM_FSTYLES ? fstyle_table[style].sign_width : 0;
}

void place_left_arrow(movelist_data* d) {
    // Titles are aligned by their right edge, so the arrow moves with the title's width: the
    // common title, 223 wide, starts at 535 - 223 = 312 and its arrow stands at 516 - 223 = 293.
    if (string_obj* arrow = live<string_obj>(d->arrows[ARROW_LEFT]))
        arrow->x = f32(LEFT_ARROW_RIGHT - title_width(d, d->active_list));
}

// The counter and the up and down arrows for the active list's current entry.
bool update_counter(movelist_data* d) {
    const movelist_list& l = active_list(d);
    char counter[16];
    // current counts from 0, so index 4 of 12 moves reads 5/12. An empty list reads 0/0, and both
    // arrows and the bar are hidden below.
    std::snprintf(counter, sizeof counter, "%d/%d", l.count ? l.current + 1 : 0, l.count);
    if (!put_text(&d->counter, FONT_COUNTER, counter, COUNTER_X, COUNTER_Y, 2, OID_MOVELIST_PANEL))
        return false;
    show_string(d->arrows[ARROW_UP], l.count > 0 && l.current > 0);
    show_string(d->arrows[ARROW_DOWN], l.count > 0 && l.current < l.count - 1);
    show_screen(d->bar, l.count > 0);
    return true;
}

// The texts are hidden, not destroyed, so put_text can use them again for the next list. Slots
// that a shorter list does not fill simply stay hidden: three moves leave slots 3 and 4 out of
// sight.
void hide_slots(movelist_data* d) {
    for (movelist_slot& s : d->slots)
        for (qxitem* t : {&s.name, &s.second_line, &s.buttons}) show_string(*t, false);
}

// Copies at most n - 1 characters of s (up to stop) into out.
void copy_text(char* out, s32 n, const char* s, const char* stop) {
    // A null stop takes s up to its terminator. n must be at least 1, since n - 1 becomes unsigned
    // here and would turn into a huge limit.
    const size_t length = std::min<size_t>(stop ? size_t(stop - s) : std::strlen(s), size_t(n - 1));
    std::memcpy(out, s, length);
    out[length] = 0;
}

// The game's string and screen object lists are set aside while the screen runs, and given back
// with whatever the screen made discarded.
void hide_screen_objects(movelist_data* d) {
    swap_qxlists(&string_obj_list, &d->game_strings);
    swap_qxlists(&screen_obj_list, &d->game_screens);
    // Records that a swap back is owed; give_back_screen_objects does nothing without it.
    d->lists_aside = 1;
}

s32 destroy_screen_node(qxhdr* obj, u32) {
    destroy_screen_obj(reinterpret_cast<screen_obj*>(obj));
    return 0;
}
s32 destroy_string_node(qxhdr* obj, u32) {
    destroy_string_obj(reinterpret_cast<string_obj*>(obj));
    return 0;
}

// Both end_movelist and the record's destructor call this, and the flag makes the second call do
// nothing, where another swap would take the game's objects away again. The screen's own objects
// must be destroyed before the swap, because afterwards the global lists hold the game's.
void give_back_screen_objects(movelist_data* d) {
    if (!d->lists_aside) return;
    apply_to_qxlist(destroy_string_node, &string_obj_list);
    apply_to_qxlist(destroy_screen_node, &screen_obj_list);
    discard_list(&string_obj_list);
    discard_list(&screen_obj_list);
    swap_qxlists(&string_obj_list, &d->game_strings);
    swap_qxlists(&screen_obj_list, &d->game_screens);
    d->lists_aside = 0;
}

// The record also gives the overlay back when the process goes without reaching its end (a
// screen switch, a reset).
void vdestroy_movelist_data(qxhdr* record) {
    movelist_data* d = reinterpret_cast<movelist_data*>(record);
    give_back_screen_objects(d);
    destroy_cmo_pool(&d->pool);
    // The globals are cleared only if they still belong to this record. After a normal end
    // movelist_pdata is already null, and a later screen's record must not be disturbed.
    if (movelist_pdata == d) {
        movelist_pdata = nullptr;
        movelist_active = 0;
    }
    vdestroy_qxpdata_generic(record);
}

const qxvtbl vtbl_movelist_data = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                   vdestroy_movelist_data};

// The player's buttons: his logged-in profile's map, or the default one.
void fill_pad_map(movelist_data* d, s32 player) {
    const plyr_profile& profile = player == 0 ? p1_profile : p2_profile;
    const bool logged_in = (player == 0 ? p1_profile_status : p2_profile_status) == 1;
    // A map that does not pass masks_are_buttons is ignored as a whole. Even a usable one supplies
    // only the masks; the other fields keep the default table's values.
    const bool usable = logged_in && masks_are_buttons(profile.pad_map);
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        d->pad_map[n] = default_pad_table[n];
        if (usable) d->pad_map[n].mask = profile.pad_map[n].mask;
    }
}

// The language's variant of a file when the container holds one (it follows the file and
// carries the language's mark in its name), else the file itself.
const qx_file_info* language_file(const qx_file_info* file) {
    static const char* const kMarks[5] = {"", "spa_", "ger_", "fre_", "ita_"};
    static const char* const kSectionMarks[5] = {"", "_spa", "_ger", "_fre", "_ita"};
    const s32 language = get_language_index();
    if (language <= 0 || language > 4) return file;
    // The index serves as both the distance to the variant and the row of its mark: language 2
    // looks two entries on and expects ger_ at the start of the name or _ger inside it. Without
    // the kind and mark tests, a container that holds no variants would hand out an unrelated
    // neighbour.
    const qx_file_info* variant = offset_qx_file_info(file, language);
    if (!variant || variant->kind != file->kind) return file;
    const bool marked = std::strncmp(variant->name, kMarks[language], 4) == 0 ||
                        std::strstr(variant->name, kSectionMarks[language]);
    return marked ? variant : file;
}

// Loads the art and runs the fighter's moves script; 0 when either is missing.
bool load_moves(movelist_data* d) {
    init_file_loading_table();
    unload_section(SLOT_MOVELIST_ART);
    load_ssf(ssf_dir_movelist_data);
    load_section(SLOT_MOVELIST_ART, language_file(&sec_movelist_art));
    load_font(FONT_NAME);
    load_font(FONT_COUNTER);
    load_font(FONT_BUTTONS);
    load_font(FONT_FIGHTER);
    const plyr_table_row* row = d->plyr ? plyr_table_row_of(d->plyr->fighter_id) : nullptr;
    if (!row || !row->move_list) return false;
    init_cmdscript(&global_script_interpreter);
    if (!alloc_cmo_pool(&d->pool, CMO_POOL_MOVE_LIST)) return false;
    d->script.pool = &d->pool;
    cmdscript_loadfile(&d->script, language_file(row->move_list));
    if (!d->script.code) return false;
    // The interpreter is the active script only for this call, and the earlier one is put back
    // after it. Moves reach the lists through add_move_desc, which appends, so the counts must
    // have been zeroed before this point.
    cmdscript* was_active = active_cmdscript;
    active_cmdscript = &global_script_interpreter;
    cmdscript_execute(&d->script, 0);
    active_cmdscript = was_active;
    return true;
}

// The screen's input until B or START; 0 when a line could not be made.
bool run_movelist(movelist_data* d) {
    for (;;) {
        // Set on every pass, so the game is paused again even if something cleared the flag while
        // this process slept.
        pause_procs = 1;
        const s32 p = d->pad_player;
        if (check_switch_edge(p, SW_LLT)) {
            snd_req(SND_SWITCH_LIST);
            if (!switch_active_movelist(-1)) return false;
        } else if (check_switch_edge(p, SW_LRT)) {
            snd_req(SND_SWITCH_LIST);
            if (!switch_active_movelist(1)) return false;
        }
        // Taken after the switch above, which may have changed the active list. It is a reference,
        // so the paging loop below sees current change with each step.
        const movelist_list& l = active_list(d);
        s32 step = 0;
        // Movement reads the held state, not new presses, so holding a direction repeats. The
        // 9-tick sleep after a step and the 1-tick sleep at the end of the loop make that one step
        // in 10 ticks.
        if (check_switch(p, SW_LUP) && l.current > 0)
            step = -1;
        else if (check_switch(p, SW_LDN) && l.current < l.count - 1)
            step = 1;
        if (step) {
            snd_req(SND_MOVE);
            if (!change_active_move(step)) return false;
            qxproc_sleep(f32(HELD_REPEAT_TICKS));
        }
        const s32 page = check_switch(p, SW_R2) ? 1 : check_switch(p, SW_L1) ? -1 : 0;
        if (page) {
            s32 moved = 0;
            // A page is up to five single steps, so change_active_move keeps the slots, the bounds
            // and the bar consistent. It stops short at either end: from index 9 of 12 moves,
            // paging down moves 2. The sound is played once, and only if something moved.
            while (moved < PAGE && (page > 0 ? l.current < l.count - 1 : l.current > 0)) {
                if (!change_active_move(page)) return false;
                ++moved;
            }
            if (moved) snd_req(SND_MOVE);
            qxproc_sleep(f32(HELD_REPEAT_TICKS));
        }
        if (check_switch_edge(p, SW_RLT) || check_switch_edge(p, SW_START)) return true;
        qxproc_sleep(1.0f);
    }
}

void end_movelist(movelist_data* d, const ssf_dir_entry* container) {
    give_back_screen_objects(d);
    set_game_state(GAME_STATE_FIGHT);
    destroy_cmo_pool(&d->pool);
    d->script = {};
    if (container) load_ssf(container);
    // Cleared last, after the earlier art container has been loaded again, so the waiting process
    // does not see the screen as over before its clean-up is done.
    movelist_active = 0;
}

} // namespace

void show_movelist(s32 player) {
    if (player != 0 && player != 1) return;
    qxhdr* record = get_qxhdr(&vtbl_movelist_data, sizeof(movelist_data));
    if (!record) return;
    // The destructor reads lists_aside and the pool even if the process ends before its first run,
    // so they must start at zero.
    zero_pdata_payload(sizeof(movelist_data), record);
    u8 flags = QXPROC_DIES_WITHOUT_DATA;
    qxproc* proc = create_qxproc(PRIORITY_MOVELIST, get_qxproc_bigstack(&flags), PID_MOVELIST,
                                 p_show_movelist, record);
    if (!proc) return;
    set_game_state(GAME_STATE_TEXT_WINDOW);
    // The screen holds pause_procs at 1 for as long as it takes input; without this flag its own
    // process would be paused too. The waiting process gets the flag for the same reason.
    proc->flags |= QXPROC_RUNS_PAUSED;
    movelist_data* d = reinterpret_cast<movelist_data*>(record);
    d->plyr = player == 0 ? p1_pdata : p2_pdata;
    // Both start as the same player: side picks the profile and its icon, pad_player the pad that
    // is read.
    d->side = d->pad_player = player;
    fill_pad_map(d, player);
    d->mirrored = movelist_fighter_on_right(d->plyr);
    qxproc* wait = create_qxproc_generic_nostack(PID_MOVELIST_WAIT, PRIORITY_MOVELIST_WAIT,
                                                 p_wait_for_movelist_completion, 0, nullptr);
    if (wait) wait->flags |= QXPROC_RUNS_PAUSED;
}

// A routine without a stack: called each tick, it sleeps a tick until the screen has ended.
f32 p_wait_for_movelist_completion() {
    // Both tests are needed. Before the screen process first runs, movelist_active is still 0 but
    // the process exists; between its first run and its end, either one holds this routine back.
    if (movelist_active || find_qxproc_pid(PID_MOVELIST)) return 1.0f;
    // A card message up at this moment would leave the game paused with no menu: wait for it.
    return show_pause_menu() ? -1.0f : 1.0f;
}

f32 p_show_movelist() {
    movelist_data* d = reinterpret_cast<movelist_data*>(apdata);
    movelist_pdata = d;
    movelist_active = 1;
    // Remembered before load_moves replaces the container, so that end_movelist can load it again.
    const ssf_dir_entry* container = current_ssf.directory;
    hide_screen_objects(d);
    if (screen_obj* box = picture(&d->fade_box, 0, ART_FADE_BOX, -50, -50, OID_MOVELIST_FADE_BOX,
                                  false)) {
        box->scale_x = 50.0f;
        box->scale_y = 40.0f;
        pfx_2d_obj_set_alpha(box, 165);
    }
    for (movelist_list& l : d->lists) l.count = 0;
    const style_slot* active = d->plyr ? active_style_slot_of(d->plyr) : nullptr;
    // active points into the player's styles array, so the subtraction gives its index, which is
    // also the number of its list. Without an active style the screen opens on list 0.
    d->active_list = active && d->plyr ? s32(active - d->plyr->styles) : 0;
    // The chain stops at the first step that fails, and end_movelist below runs either way, so a
    // screen that could not be built still gives the overlay and the container back. The back
    // sound is kept for a player who leaves.
    const bool ready = load_moves(d) && init_common_movelist_items() && init_style_movelists() &&
                       show_move_names();
    if (ready && run_movelist(d)) snd_req(SND_BACK);
    end_movelist(d, container);
    movelist_pdata = nullptr;
    return -1.0f;
}

void add_move_desc(s32 list, const char* name, const char* buttons) {
    movelist_data* d = movelist_pdata;
    char why[96];
    if (!d || list < 0 || list >= MOVELIST_LISTS) {
        std::snprintf(why, sizeof why, "add_move_desc: no move list %d", list);
        debug_error_message(why);
        return;
    }
    movelist_list& l = d->lists[list];
    if (l.count >= MOVELIST_MAX_MOVES) {
        std::snprintf(why, sizeof why, "add_move_desc: list %d is full; \"%.40s\" left out", list,
                      name ? name : "");
        debug_error_message(why);
        return;
    }
    movelist_move& m = l.moves[l.count];
    if (!name) name = "";
    // A name of "Jab", a line feed and "Slow" becomes the name Jab with Slow as its second line.
    // Without a line feed the second line is a single space.
    const char* feed = std::strchr(name, '\n');
    copy_text(m.name, MOVELIST_TEXT_BYTES, name, feed);
    copy_text(m.second_line, MOVELIST_TEXT_BYTES, feed ? feed + 1 : " ", nullptr);
    copy_text(m.buttons, MOVELIST_TEXT_BYTES, buttons ? buttons : "", nullptr);
    // Needs mirrored and pad_map, which show_movelist fills in before the script can run.
    rewrite_button_string(movelist_charmap, m.buttons, d->mirrored, d->pad_map);
    // Raised only when the entry is complete, since the new move was written at index count.
    ++l.count;
}

s32 init_common_movelist_items() {
    movelist_data* d = movelist_pdata;
    if (!d) return 0;
    const auto art = [](u32 entry) { return ART_MOVELIST + entry; };
    screen_obj* bar = picture(&d->bar, ANY_SLOT, art(4), 81, 321, OID_MOVELIST_PANEL, false);
    if (!bar) return 0;
    bar->scale_x = 119.5f;
    bar->scale_y = 11.75f;
    // The four quarters of the panel, in the order of art entries 0 to 3. Their corners are 256
    // apart both ways: 64 and 320 across, 67 and 323 up.
    const s32 quarters[4][2] = {{64, 323}, {320, 323}, {64, 67}, {320, 67}};
    for (u32 i = 0; i < 4; ++i)
        if (!picture(&d->panel[i], ANY_SLOT, art(i), quarters[i][0], quarters[i][1],
                     OID_MOVELIST_PANEL, false))
            return 0;
    if (!put_text(&d->counter, FONT_COUNTER, " ", COUNTER_X, COUNTER_Y, 2, OID_MOVELIST_PANEL))
        return 0;
    if (!picture(&d->hint, ANY_SLOT, art(6), 46, 31, OID_MOVELIST_PANEL, true)) return 0;
    const plyr_profile& profile = d->side == 0 ? p1_profile : p2_profile;
    const bool logged_in = (d->side == 0 ? p1_profile_status : p2_profile_status) == 1;
    // The range test guards the index into ppwls_icon. Having no icon is not a failure; only a
    // picture that could not be made is.
    if (logged_in && profile.icon < PROFILE_NO_ICON &&
        !picture(&d->icon, ANY_SLOT, ppwls_icon[profile.icon].small_art, 89, 373,
                 OID_MOVELIST_PANEL, true))
        return 0;
    const plyr_table_row* row = d->plyr ? plyr_table_row_of(d->plyr->fighter_id) : nullptr;
    if (!text(&d->name, FONT_FIGHTER, row && row->display_name ? row->display_name : " ", 137, 383,
              OID_MOVELIST_PANEL))
        return 0;
    // The rows must follow the arrow enum: up, down, left, right. The left arrow's x of 0 is a
    // placeholder until place_left_arrow knows the width of the title.
    const struct {
        const char* glyph;
        s32 x, y;
    } arrows[4] = {{"n", 89, 99}, {"s", 183, 99}, {"w", 0, 377}, {"e", 540, 377}};
    for (s32 i = 0; i < 4; ++i)
        if (!text(&d->arrows[i], FONT_BUTTONS, arrows[i].glyph, arrows[i].x, arrows[i].y,
                  OID_MOVELIST_PANEL))
            return 0;
    if (screen_obj* box = live<screen_obj>(d->fade_box)) screen_obj_to_front(box);
    return 1;
}

s32 init_style_movelists() {
    movelist_data* d = movelist_pdata;
    if (!d) return 0;
    for (s32 i = 0; i < MOVELIST_LISTS; ++i) {
        movelist_list& l = d->lists[i];
        // The common list is number 3, so min keeps the index within the three styles. The style
        // it yields goes unused there, as the common art is chosen first.
        const u32 style = d->plyr ? d->plyr->styles[std::min(i, 2)].style : 0;
        const u32 art = i == MOVELIST_COMMON ? ART_MOVELIST + 5
                        : style < NUM_FSTYLES ? fstyle_table[style].sign_artid
                                              : 0;
        // A style whose picture is not loaded has no title; the list still shows.
        picture(&l.title, ANY_SLOT, art, TITLE_RIGHT - title_width(d, i), TITLE_Y,
                OID_MOVELIST_TITLE, true);
        show_screen(l.title, i == d->active_list);
        l.first_shown = l.current = 0;
        // The bounds are inclusive: 12 moves give 4, three moves give 2, and an empty list gives
        // -1, so the loop in show_move_names does not run.
        l.last_shown = std::min(PAGE, l.count) - 1;
    }
    place_left_arrow(d);
    // The slot numbers index a ring of five text slots. Scrolling turns the numbers instead of
    // moving texts from slot to slot, so after a scroll the top line need not be slot 0.
    d->top_slot = d->highlight_slot = 0;
    d->bottom_slot = active_list(d).last_shown;
    return 1;
}

s32 set_movelist_display_string(s32 entry, s32 slot, s32 y) {
    movelist_data* d = movelist_pdata;
    if (!d || slot < 0 || slot >= MOVELIST_SLOTS) return 0;
    const movelist_list& l = active_list(d);
    // An entry outside the list draws nothing and still counts as success; 0 is kept for a text
    // that could not be made.
    if (entry < 0 || entry >= l.count) return 1;
    const movelist_move& m = l.moves[entry];
    movelist_slot& s = d->slots[slot];
    return put_text(&s.name, FONT_NAME, m.name, TEXT_X, y, 0, OID_MOVELIST_TEXT) &&
                   put_text(&s.second_line, FONT_NAME, m.second_line, TEXT_X, y - SECOND_LINE_DY, 0,
                            OID_MOVELIST_TEXT) &&
                   put_text(&s.buttons, FONT_BUTTONS, m.buttons, BUTTONS_RIGHT_X, y - SECOND_LINE_DY,
                            1, OID_MOVELIST_TEXT)
               ? 1
               : 0;
}

// Fills the slots from 0 upwards, so its callers must have set top_slot to 0. Each list keeps its
// own bounds and cursor, and a list left scrolled comes back as it was: with first_shown 1 and
// current 3 the highlight is slot 2 and the bar stands at 321 - 98 = 223.
s32 show_move_names() {
    movelist_data* d = movelist_pdata;
    if (!d) return 0;
    movelist_list& l = active_list(d);
    for (s32 k = 0, e = l.first_shown; e <= l.last_shown && e < l.count; ++k, ++e)
        if (!set_movelist_display_string(e, k, FIRST_LINE_Y - LINE_STEP * k)) return 0;
    d->highlight_slot = std::max(l.current - l.first_shown, 0);
    if (screen_obj* bar = live<screen_obj>(d->bar)) bar->y = FIRST_BAR_Y - LINE_STEP * d->highlight_slot;
    return update_counter(d) ? 1 : 0;
}

s32 change_active_move(s32 delta) {
    movelist_data* d = movelist_pdata;
    if (!d || (delta != 1 && delta != -1)) return 0;
    movelist_list& l = active_list(d);
    const s32 next = l.current + delta;
    if (next < 0 || next >= l.count) return 1;
    l.current = next;
    // The window scrolls when the highlight already stands at the edge it is moving towards. With
    // five moves or fewer this is not reached, because the range test above returns first.
    const bool scrolls = delta < 0 ? d->highlight_slot == d->top_slot : d->highlight_slot == d->bottom_slot;
    if (scrolls) {
        d->top_slot = wrap(d->top_slot + delta, MOVELIST_SLOTS);
        d->highlight_slot = wrap(d->highlight_slot + delta, MOVELIST_SLOTS);
        d->bottom_slot = wrap(d->bottom_slot + delta, MOVELIST_SLOTS);
        l.first_shown = std::clamp(l.first_shown + delta, 0, l.count - 1);
        l.last_shown = std::clamp(l.last_shown + delta, 0, l.count - 1);
        const bool up = delta < 0;
        // The slot that just left one end is reused at the other. With 12 moves, a step down from
        // index 4 makes the top slot 1 and the bottom slot 0, and entry 5 is written into slot 0
        // at y 98. The shift by 49 below then brings it to 147 and moves the other lines up. The
        // bar stays where it is.
        if (!set_movelist_display_string(up ? l.first_shown : l.last_shown,
                                         up ? d->top_slot : d->bottom_slot,
                                         up ? EXPOSED_ABOVE_Y : EXPOSED_BELOW_Y))
            return 0;
        pfx_2d_font_offset_position_by_id(OID_MOVELIST_TEXT, 0, up ? -LINE_STEP : LINE_STEP);
    } else {
        d->highlight_slot = wrap(d->highlight_slot + delta, MOVELIST_SLOTS);
        if (screen_obj* bar = live<screen_obj>(d->bar)) bar->y -= LINE_STEP * delta;
    }
    return update_counter(d) ? 1 : 0;
}

s32 switch_active_movelist(s32 delta) {
    movelist_data* d = movelist_pdata;
    if (!d) return 0;
    hide_slots(d);
    // Must come before active_list changes, since active_list(d) picks the title to hide.
    show_screen(active_list(d).title, false);
    d->active_list = wrap(d->active_list + delta, MOVELIST_LISTS);
    movelist_list& l = active_list(d);
    // The ring starts over for the new list because show_move_names fills from slot 0. That call
    // also works out the real highlight from the list's own cursor.
    d->highlight_slot = d->top_slot = 0;
    d->bottom_slot = std::min(PAGE, l.count) - 1;
    if (!show_move_names()) return 0;
    show_screen(l.title, true);
    place_left_arrow(d);
    return 1;
}

s32 movelist_fighter_on_right(const qxpdata_plyr* plyr) {
    const qxpdata_plyr* other = plyr ? plyr->his_pdata : nullptr;
    const qxobj* me = plyr ? reinterpret_cast<const qxobj*>(qxitem_get(&plyr->obj)) : nullptr;
    const qxobj* him = other ? reinterpret_cast<const qxobj*>(qxitem_get(&other->obj)) : nullptr;
    // Without both fighters' objects and a camera, the player number decides: player 1 counts as
    // standing on the right, and anyone else, or no player, as on the left.
    if (!me || !him || !camera_mat) return plyr && plyr->player_number == 1 ? 1 : 0;
    // The camera's right axis points to the left of the picture.
    const RwV3d& r = camera_mat->right;
    // The offset from the other fighter, projected on that axis, is positive when this fighter is
    // on the left. With the axis (1, 0, 0), fighters at x -2 and 1 give -3, so the answer is 1.
    const f32 across = (me->pos.x - him->pos.x) * r.x + (me->pos.y - him->pos.y) * r.y +
                       (me->pos.z - him->pos.z) * r.z;
    return across < 0.0f ? 1 : 0;
}
