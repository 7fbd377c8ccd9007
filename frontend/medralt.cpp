/*
 * Runs a paged gallery of unlocked prizes and character endings. An entry process sets
 * gallery_filter and runs p_medralt_gallery, which loads the art, fills current_page_data with a
 * page and then handles one button action per tick. Choosing an entry jumps to an ending, plays a
 * movie or opens a full-screen picture. The page loaders, the drawing and the cursor share
 * num_items, cursor_pos, gallery_page_number and gallery_current_item, so a page must be loaded
 * before it is drawn and before the cursor is clamped to it.
 */
#include "frontend/medralt.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/ending.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/text.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "persist/zentharo_data.h"
#include "platform/os/OSReport.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/movieplayer.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"

#include <algorithm>

extern const qx_file_info sec_galleryart, sec_keldross_thumbs, sec_ending_thumbs;
extern const ssf_dir_entry ssf_dir_galleryart[], ssf_dir_keldross_art[];

s32 gallery_filter[GALLERY_FILTERS] = {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
gallery_entry current_page_data[GALLERY_PAGE_ENTRIES] = {};
s32 gallery_current_item = 0;
s32 gallery_page_number = 0;
s32 num_items = 0;
s32 cursor_pos = 0;
s32 gallery_pad = 0;
qxitem cursor_item = {};

// Indexed by fighter number, so fighter 9 has string 55. The entry for fighter 8 keeps the
// numbering even, though the endings page leaves that fighter out.
const s32 gallery_ending_strings[24] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                                        58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69};
// Turns a prize's movie number into a movie row: number 5 plays row 18. A row of -1 plays nothing.
const s32 medralt_movie_tbl[GALLERY_MOVIES] = {-1, 5,  6,  7,  8,  18, 4,  19, 9,
                                               10, 11, 12, 13, 20, 21, 14, 15, 16};

namespace {

constexpr u32 kTagGallery = 18;
constexpr s32 kCellLimit = KELDROSS_CELLS - 1; // cell 675
constexpr s32 kMovieCategory = 6;
constexpr s32 kDescriptionFont = 0;
constexpr s32 kLongTextFont = 12;
constexpr s32 kNoFighter = 8; // the boss has no ending

u32 art(u32 entry) {
    return GALLERY_ART_SECTION << 16 | entry;
}

// Only the first filter slot is tested, so GALLERY_ENDINGS has to be set there and not mixed in
// behind other categories.
bool endings_page() {
    return gallery_filter[0] == GALLERY_ENDINGS;
}

// A vault cell the current page would list: one of the filter's categories, opened in player
// 1's profile.
bool listed(s32 cell) {
    // Rejects cells outside 0..675 before the category and the profile bit are looked up.
    if (cell < 0 || cell > kCellLimit) return false;
    const s32 category = s32(get_prize_category(cell));
    bool match = false;
    for (s32 f : gallery_filter)
        if (f != GALLERY_NO_CATEGORY && f == category) match = true;
    return match && get_coffin_bit(p1_profile.coffin_bits, cell);
}

// Wipes the item numbers as well as the count, so callers that need the first or last item of the
// old page must read it beforehand.
void clear_page() {
    for (gallery_entry& e : current_page_data) e = {-1, 0};
    num_items = 0;
}

// The loop after the jump keeps the caller from running on into the code below its call, which is
// written as if control never comes back.
[[noreturn]] void leave(qxproc_code next) {
    gamelogic_jump(kTagGallery, next);
    for (;;) qxproc_sleep(1.0f);
}

// In front of everything made before it: the screen stacks up in the order it is made.
screen_obj* gallery_picture(u32 slot, u32 oid, u32 art_id, s32 x, s32 y) {
    screen_obj* o = load_2d_pfxobj_xy(s32(slot), oid, art_id, 0, x, y);
    if (o) screen_obj_to_front(o);
    return o;
}

void remove_strings(u32 oid) {
    for (qxptr* p = first_qxptr(&string_obj_list); p;) {
        // The next node is read first because destroying the string may remove the current node
        // from the list.
        qxptr* next = next_qxptr(p);
        auto* s = reinterpret_cast<string_obj*>(p->object);
        if (s->oid == oid) destroy_string_obj(s);
        p = next;
    }
}

void show_description() {
    // The old text goes before the range check, so an empty page ends up with no description at
    // all.
    remove_strings(OID_GALLERY_TEXT);
    if (cursor_pos < 0 || cursor_pos >= num_items) return;
    const s32 item = current_page_data[cursor_pos].item;
    const char* text = endings_page() && item >= 0 && item < 24 ? get_string(gallery_ending_strings[item])
                                                                : get_coffin_prize_description(item);
    if (text && *text) string_center_xy(OID_GALLERY_TEXT, kDescriptionFont, text, 320, 372);
}

void hold_cursor() {
    // With 10 items a cursor at 20 moves to 9. With none the upper bound would be -1, so it is
    // raised to 0 to keep the clamp's range valid.
    cursor_pos = std::clamp(cursor_pos, 0, std::max(num_items - 1, 0));
}

void place_cursor() {
    if (auto* c = reinterpret_cast<screen_obj*>(qxitem_get(&cursor_item))) {
        // The cursor sits 7 units left of and below its thumbnail, which display_current_page puts
        // at 78 and 292 with the same step of 70. Rows further down have a smaller y, so both
        // formulas have to change together.
        c->x = 71 + 70 * (cursor_pos % GALLERY_COLUMNS);
        c->y = 285 - 70 * (cursor_pos / GALLERY_COLUMNS);
    }
}

bool has_long_text(s32 cell) {
    const char* t = get_long_prize_description(cell);
    // A text that starts with a space counts as none, just like a null or empty one.
    return t && *t && *t != ' ';
}

// Ends the biography's processes and then clears its lines from both lists, since
// OID_TEXT_WINDOW_LINE is used for screen objects as well as strings.
void end_bio() {
    destroy_qxprocs_pid(PID_BIO_TEXT);
    destroy_qxprocs_pid(PID_TEXT_WINDOW);
    destroy_screen_objs_oid(OID_TEXT_WINDOW_LINE);
    remove_strings(OID_TEXT_WINDOW_LINE);
}

void start_bio(s32 cell) {
    s32 fighter = 0, alternate = 0;
    // Does nothing for a cell that is not a character, so it can be called for any picture.
    if (is_coffin_character(cell, &fighter, &alternate)) put_bio_text(fighter, alternate);
}

void wait_for_back() {
    for (;;) {
        // Sleeping comes before the check, so a press in the tick of the call is not taken as the
        // answer.
        qxproc_sleep(1.0f);
        if (check_switch_edge(gallery_pad, SW_RLT)) return;
    }
}

// Slots past the given categories are reset, so nothing from an earlier filter stays active. The
// list must not be longer than GALLERY_FILTERS, as the copy does not check.
void set_filter(std::initializer_list<s32> categories) {
    std::fill(std::begin(gallery_filter), std::end(gallery_filter), GALLERY_NO_CATEGORY);
    s32 i = 0;
    for (s32 c : categories) gallery_filter[i++] = c;
}

} // namespace

// Option 1 selects the endings page instead of prize categories. Category 6, the movies, is listed
// under option 3 alone. An unknown option leaves the filter as it was.
void set_gallery_filter(s32 option) {
    switch (option) {
    case 0: set_filter({0, 1}); break;
    case 1: set_filter({GALLERY_ENDINGS}); break;
    case 2: set_filter({2}); break;
    case 3: set_filter({3, 6}); break;
    case 4: set_filter({12, 11, 7, 4}); break;
    default: break;
    }
}

// The filter is set before the gallery runs because p_medralt_gallery picks its thumbnail section
// by it. The four processes below work the same way with their own option.
f32 p_gallery_character_items() {
    set_gallery_filter(0);
    return p_medralt_gallery();
}
f32 p_gallery_endings_items() {
    set_gallery_filter(1);
    return p_medralt_gallery();
}
f32 p_gallery_background_items() {
    set_gallery_filter(2);
    return p_medralt_gallery();
}
f32 p_gallery_development_items() {
    set_gallery_filter(3);
    return p_medralt_gallery();
}
f32 p_gallery_extra_items() {
    set_gallery_filter(4);
    return p_medralt_gallery();
}

// Starts loading the gallery art ahead of time for options 0 to 4. p_medralt_gallery then finds
// the section loading or loaded and just waits for it instead of loading it afresh.
void start_medralt_item_download(s32 option) {
    if (option < 0 || option > 4) return;
    unload_section(GALLERY_ART_SLOT);
    load_ssf(ssf_dir_galleryart);
    load_section_async_language(GALLERY_ART_SLOT, &sec_galleryart);
}

void init_medralt_gallery() {
    // Any menu_pad value other than 1 selects pad 0.
    gallery_pad = menu_pad == 1 ? 1 : 0;
    cursor_pos = 0;
    num_items = 0;
    gallery_current_item = 0;
    gallery_page_number = 0;
    load_keldross_data();
    clear_page();
    set_background_color(0, 0, 0, 255);
    init_camera();
    // Fonts 0 and 12 are the ones used for the descriptions and the long text.
    for (s32 f : {0, 3, 12}) load_font(f);
}

s32 load_current_page() {
    clear_page();
    if (endings_page()) {
        for (s32 f = 0; f < 24; ++f) {
            // At most 23 fighters can pass, fewer than the 28 entries of a page, so no bound is
            // checked. It also means the endings page is never full and cannot be paged.
            if (f == kNoFighter || !is_mark_as_unlocked(&p1_profile, 4, f)) continue;
            current_page_data[num_items++] = {f, get_artid_for_ending_thumbnail(f)};
        }
        return num_items;
    }
    s32 cell = std::max(gallery_current_item, 0);
    for (; cell <= kCellLimit && num_items < GALLERY_PAGE_ENTRIES; ++cell)
        if (listed(cell)) current_page_data[num_items++] = {cell, get_artid_for_thumbnail(cell)};
    // Left just past the last cell examined, which is 676 once the scan has reached the end.
    gallery_current_item = cell;
    return num_items;
}

void load_next_page() {
    // Reads the last item before clear_page wipes it; if that item is cell 40, the scan resumes at
    // 41.
    if (num_items > 0) gallery_current_item = current_page_data[num_items - 1].item + 1;
    clear_page();
    load_current_page();
}

void load_previous_page() {
    // Moves to the cell before the page shown: a page that begins at cell 45 is counted back from
    // 44. An empty page has no first item, so the value left by the last scan is used.
    if (num_items > 0) gallery_current_item = current_page_data[0].item - 1;
    move_back_one_page();
    clear_page();
    load_current_page();
}

// The page ends just before the one shown: it starts at the 28th listed cell counted back, or
// at cell 0 when fewer are left.
void move_back_one_page() {
    s32 found = 0;
    // After an empty last page the start is 676, so it is brought back to 675. The 28 cells
    // counted from there are the full page that came before.
    s32 cell = std::min(gallery_current_item, kCellLimit);
    for (; cell >= 0; --cell)
        if (listed(cell) && ++found == GALLERY_PAGE_ENTRIES) break;
    gallery_current_item = found == GALLERY_PAGE_ENTRIES ? cell : 0;
}

// Redraws the thumbnails and arrows from the page data. gallery_page_number has to be updated
// first because the back arrow depends on it. The forward arrow appears when the page is full, the
// same test the forward button uses.
void display_current_page() {
    destroy_screen_objs_oid(OID_GALLERY_THUMB);
    for (s32 i = 0; i < num_items && i < GALLERY_PAGE_ENTRIES; ++i)
        gallery_picture(GALLERY_THUMBS_SLOT, OID_GALLERY_THUMB, current_page_data[i].thumb,
                        78 + 70 * (i % GALLERY_COLUMNS), 292 - 70 * (i / GALLERY_COLUMNS));
    destroy_screen_objs_oid(OID_GALLERY_ARROW);
    if (gallery_page_number > 0) gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_ARROW, art(3), 46, 33);
    if (num_items == GALLERY_PAGE_ENTRIES) gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_ARROW, art(4), 339, 33);
}

// Shows one prize picture until back is pressed, with an optional page of long text on top. The
// caller fades to black first and puts the description back afterwards, since this removes it.
void show_full_screen_image(s32 cell) {
    // 1.
    remove_strings(OID_GALLERY_TEXT);
    load_ssf(ssf_dir_keldross_art);
    const u32 picture = load_section_for_fullscreen_pix(s32(GALLERY_PICTURE_SLOT), cell);
    if (picture) {
        // The second half is the next art id, drawn at x 512. When it cannot be made, the first is
        // taken as a whole picture and centred: a 256 by 256 raster lands at 192, 112.
        screen_obj* left = gallery_picture(GALLERY_PICTURE_SLOT, OID_GALLERY_PICTURE, picture, 0, 0);
        // A picture in one piece stands in the middle of the screen.
        if (!gallery_picture(GALLERY_PICTURE_SLOT, OID_GALLERY_PICTURE, picture + 1, 512, 0) && left && left->raster) {
            left->x = (640 - left->raster->width) / 2;
            left->y = (480 - left->raster->height) / 2;
        }
    } else {
        OSReport("gallery: cell %d has no picture\n", cell);
    }
    // 2.
    gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_BACK, art(5), 48, 35);
    // Decides both whether the button hint is shown and whether the press is accepted in the loop
    // below.
    const bool more = has_long_text(cell);
    if (more) gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_MORE, art(6), 459, 35);
    // 3. and 4.
    start_bio(cell);
    fade_from_black(12);
    for (;;) {
        qxproc_sleep(1.0f);
        if (check_switch_edge(gallery_pad, SW_RLT)) break;
        if (!more || !check_switch_edge(gallery_pad, SW_RDN)) continue;
        snd_req(s32(SND_GALLERY_CHOOSE));
        qxproc_sleep(30.0f);
        fade_to_black(12);
        // The biography is stopped while the screen is black, and start_bio begins it again when
        // the reader returns from the text page.
        end_bio();
        gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_TEXT_PAGE, art(9), 0, 0);
        gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_TEXT_PAGE, art(10), 512, 0);
        string_to_paragraph(get_long_prize_description(cell), kLongTextFont, 60, 408, 520, 0, OID_GALLERY_TEXT);
        // Turns the paragraph black by clearing the first three colour components of each of its
        // strings.
        for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p)) {
            auto* s = reinterpret_cast<string_obj*>(p->object);
            if (s->oid == OID_GALLERY_TEXT) s->string.colour[0] = s->string.colour[1] = s->string.colour[2] = 0;
        }
        // The text page was just drawn over the back hint, so the hint is raised again. It was
        // made once, so the search stops at the first match.
        for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p)) {
            auto* o = reinterpret_cast<screen_obj*>(p->object);
            if (o->oid == OID_GALLERY_BACK) {
                screen_obj_to_front(o);
                break;
            }
        }
        fade_from_black(12);
        wait_for_back();
        snd_req(s32(SND_GALLERY_BACK));
        qxproc_sleep(30.0f);
        fade_to_black(12);
        // The picture stayed underneath all along, so just the page and its text are removed here.
        destroy_screen_objs_oid(OID_GALLERY_TEXT_PAGE);
        remove_strings(OID_GALLERY_TEXT);
        start_bio(cell);
        fade_from_black(12);
    }
    // 5.
    end_bio();
    destroy_screen_objs_oid(OID_GALLERY_BACK);
    destroy_screen_objs_oid(OID_GALLERY_MORE);
    snd_req(s32(SND_GALLERY_BACK));
    // The picture objects go before the section that holds their art is unloaded.
    destroy_screen_objs_oid(OID_GALLERY_PICTURE);
    unload_section(GALLERY_PICTURE_SLOT);
    qxproc_sleep(1.0f);
}

f32 p_medralt_gallery() {
    // 1.
    load_ssf(ssf_dir_galleryart);
    if (!is_section_loading_or_loaded_language(GALLERY_ART_SLOT, &sec_galleryart)) {
        unload_section(GALLERY_ART_SLOT);
        load_section_language(GALLERY_ART_SLOT, &sec_galleryart);
    }
    wait_for_section_load(GALLERY_ART_SLOT);
    init_medralt_gallery();
    create_empty_world();
    setup_sound_banks(4);
    load_ssf(ssf_dir_galleryart);
    unload_section(GALLERY_THUMBS_SLOT);
    // The endings have their own thumbnail section, so the filter must not change between this
    // load and the drawing of a page.
    load_section(GALLERY_THUMBS_SLOT, endings_page() ? &sec_ending_thumbs : &sec_keldross_thumbs);
    // 2.
    gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_BACKGROUND, art(0), 0, 0);
    gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_BACKGROUND, art(1), 512, 0);
    gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_BACKGROUND, art(7), 45, 412);
    // Right-aligned to x 595: a raster 100 wide starts at 495.
    if (screen_obj* h = gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_BACKGROUND, art(8), 0, 412))
        h->x = 595 - (h->raster ? h->raster->width : 0);
    snd_req(s32(SND_GALLERY_OPEN));
    // 3.
    load_current_page();
    display_current_page();
    OSReport("gallery: page 0 of %s lists %d\n", endings_page() ? "the endings" : "the prizes", num_items);
    show_description();
    // 4.
    hold_cursor();
    screen_obj* cursor = gallery_picture(GALLERY_ART_SLOT, OID_GALLERY_CURSOR, art(2), 0, 0);
    // The cursor is kept through cursor_item, and place_cursor does nothing when no object comes
    // back from it.
    qxitem_set(&cursor_item, cursor ? &cursor->header : nullptr);
    place_cursor();
    if (cursor) blink_cursor(cursor, PID_GALLERY_CURSOR, 6, 3);
    turn_camera_on();
    fade_from_black(12);
    set_game_state(GAME_STATE_GALLERY);
    controller_removed_check();
    // 5.
    for (;;) {
        qxproc_sleep(1.0f);
        const s32 pad = gallery_pad;
        // On an empty page the press is ignored here, while back and previous page still work.
        if (check_switch_edge(pad, SW_RDN) && cursor_pos < num_items) {
            const s32 item = current_page_data[cursor_pos].item;
            if (endings_page()) {
                char_for_ending = item;
                // Credits the ending to the player whose pad opened the gallery.
                winner_for_ending = gallery_pad != 0 ? 1 : 0;
                OSReport("gallery: the ending of fighter %d\n", item);
                leave(p_character_ending_sequence);
            }
            if (s32(get_prize_category(item)) == kMovieCategory) {
                const s32 movie = get_movie_number(item);
                // A number outside the table ignores the press and keeps the gallery running.
                if (movie < 0 || movie >= GALLERY_MOVIES) continue;
                const s32 row = medralt_movie_tbl[movie];
                if (row >= 0) {
                    turn_controllers_off();
                    snd_req(s32(SND_GALLERY_CHOOSE));
                    qxproc_sleep(30.0f);
                    fade_to_black(12);
                    OSReport("gallery: movie %d\n", row);
                    play_movie(get_movie_name(row), get_movie_audio_flag(row), nullptr);
                }
                // Restarts the gallery even when the row was -1 and nothing was played. The filter
                // survives the jump, but init_medralt_gallery returns to the first page and the
                // first entry.
                leave(p_medralt_gallery);
            }
            snd_req(s32(SND_GALLERY_CHOOSE));
            qxproc_sleep(30.0f);
            fade_to_black(12);
            OSReport("gallery: the picture of cell %d\n", item);
            show_full_screen_image(item);
            show_description();
            continue;
        }
        if (check_switch_edge(pad, SW_RLT)) {
            snd_req(s32(SND_GALLERY_BACK));
            qxproc_sleep(30.0f);
            fade_to_black(12);
            for (u32 slot : {GALLERY_ART_SLOT, GALLERY_PICTURE_SLOT, GALLERY_THUMBS_SLOT}) unload_section(slot);
            OSReport("gallery: back to mode select\n");
            leave(p_mode_select);
        }
        // Left and right step through the page as one list, so they cross row ends. Up and down
        // move a whole row and are refused when no entry lies there. The first matching direction
        // wins.
        s32 moved = cursor_pos;
        if (check_switch_edge(pad, SW_LLT) && cursor_pos > 0) moved = cursor_pos - 1;
        else if (check_switch_edge(pad, SW_LRT) && cursor_pos < num_items - 1) moved = cursor_pos + 1;
        else if (check_switch_edge(pad, SW_LUP) && cursor_pos - GALLERY_COLUMNS >= 0) moved = cursor_pos - GALLERY_COLUMNS;
        else if (check_switch_edge(pad, SW_LDN) && cursor_pos + GALLERY_COLUMNS < num_items &&
                 cursor_pos + GALLERY_COLUMNS <= GALLERY_PAGE_ENTRIES - 1)
            moved = cursor_pos + GALLERY_COLUMNS;
        // A successful move ends the tick's handling, so paging is not tested in the same tick.
        if (moved != cursor_pos) {
            cursor_pos = moved;
            snd_req(s32(SND_GALLERY_MOVE));
            place_cursor();
            show_description();
            continue;
        }
        bool paged = false;
        if (check_switch_edge(pad, SW_L1) && gallery_page_number > 0) {
            load_previous_page();
            snd_req(s32(SND_GALLERY_CHOOSE));
            --gallery_page_number;
            paged = true;
        } else if (check_switch_edge(pad, SW_R2) && num_items == GALLERY_PAGE_ENTRIES) {
            // A full page may also be the last one. The page loaded then is empty, and the
            // previous-page button leads back from it.
            load_next_page();
            snd_req(s32(SND_GALLERY_CHOOSE));
            ++gallery_page_number;
            paged = true;
        }
        if (paged) {
            display_current_page();
            // The cursor keeps its place across pages unless the new page is shorter, in which
            // case it drops to the last entry. Clamping comes before placing and describing, which
            // both read cursor_pos.
            hold_cursor();
            place_cursor();
            show_description();
        }
    }
}
