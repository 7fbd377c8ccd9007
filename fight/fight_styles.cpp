/*
 * Turns the rows of fight/fight_styles.def into tables by including it five times, each time with
 * another macro defined to pick what a row expands to. The attack lists and kMoves come first
 * because the later tables take their addresses and values. Each row of fstyle_table points at its
 * entry of fight_style_attack_table, whose counts start at 0. init_fight_style_table must
 * therefore run before get_random_fighting_style_attack, which reads the counts through that
 * pointer.
 */
#include "fight/fight_styles.h"

#include "kernel/mtRand2.h"

// The catalogue's records of the styles' signs, scripts and animation sections.
#define FSTYLE_ROW(row, name, script, anims, ...)                                                  \
    extern const qx_file_info sec_style_##name, cmo_##script, sec_##anims##_anims;
#include "fight/fight_styles.def"
#undef FSTYLE_ROW

namespace {

// The list symbols fight_style_<style>_<category>, each ended by the terminator.
#define FSTYLE_LIST(row, category, ...)                                                            \
    const u32 fight_style_##row##_##category[] = {__VA_ARGS__ __VA_OPT__(, ) ATTACK_LIST_END};
#include "fight/fight_styles.def"
#undef FSTYLE_LIST

// Wraps the 25 moves so that one braced row of the .def initialises one element. A row with fewer
// moves would leave the rest zero, which reads as MOVE_STYLE_SCRIPT with target 0.
struct row_moves {
    fstyle_move m[NUM_FSTYLE_MOVES];
};
// The macro drops its row argument, so a row's place here is its position among the FSTYLE_MOVES
// lines. They must stand in row order, because MOVES_OF looks them up by number.
constexpr row_moves kMoves[NUM_FSTYLES] = {
#define FSTYLE_MOVES(row, ...) {{__VA_ARGS__}},
#include "fight/fight_styles.def"
#undef FSTYLE_MOVES
};

// An array member can't be initialised from another array, so the elements are copied one by one.
// The list must grow with NUM_FSTYLE_MOVES: a move left out here would silently be zero in
// fstyle_table.
#define MOVES_OF(row)                                                                              \
    {                                                                                              \
        kMoves[row].m[0], kMoves[row].m[1], kMoves[row].m[2], kMoves[row].m[3], kMoves[row].m[4],  \
            kMoves[row].m[5], kMoves[row].m[6], kMoves[row].m[7], kMoves[row].m[8],                \
            kMoves[row].m[9], kMoves[row].m[10], kMoves[row].m[11], kMoves[row].m[12],             \
            kMoves[row].m[13], kMoves[row].m[14], kMoves[row].m[15], kMoves[row].m[16],            \
            kMoves[row].m[17], kMoves[row].m[18], kMoves[row].m[19], kMoves[row].m[20],            \
            kMoves[row].m[21], kMoves[row].m[22], kMoves[row].m[23], kMoves[row].m[24]             \
    }

} // namespace

// Not const, because the counts are written at start-up. The L entries are positional: their order
// must match both the members of fight_style_attacks and the attack_category values, or a category
// would draw from another's list.
fight_style_attacks fight_style_attack_table[NUM_FSTYLES] = {
#define L(row, c)                                                                                  \
    { 0, fight_style_##row##_##c }
#define FSTYLE_ROW(row, ...)                                                                       \
    {                                                                                              \
        L(row, quick),          L(row, med_range),                                                 \
        L(row, long_range),     L(row, low_attack),                                                \
        L(row, threed_attack),  L(row, reversal_attack),                                           \
        L(row, escape_attack),  L(row, taunt_attack),                                              \
        L(row, charge_attack),  L(row, knock_down_attack),                                         \
        L(row, pop_up_attack),  L(row, throw_attack),                                              \
        L(row, anti_air_attack)},
#include "fight/fight_styles.def"
#undef FSTYLE_ROW
#undef L
};

// The initialiser is positional and follows the member order of fstyle, which differs from the
// macro's parameter order. Many neighbours are plain floats, so two swapped entries would still
// build. The sign id moves to the high half: an id of 0x12 becomes 0x00120000. The rows must also
// stand in number order, since lookups use the array position while index, moves and ai_attacks
// use the row argument.
const fstyle fstyle_table[NUM_FSTYLES] = {
#define FSTYLE_ROW(row, name, script, anims, sign_id, width, victory, flip, u1, u2, sfr, sfs, sff, \
                   u3, sbr, sbs, sbf, u4, wfr, u5, wbr, u6, ssf, ssr, sss, u7, u8, u9a, u9b, u9c,  \
                   u9d, cam)                                                                       \
    {u32(sign_id) << 16,                                                                           \
     width,                                                                                        \
     &sec_style_##name,                                                                            \
     victory,                                                                                      \
     &cmo_##script,                                                                                \
     &sec_##anims##_anims,                                                                         \
     row,                                                                                          \
     flip,                                                                                         \
     u1,                                                                                           \
     u2,                                                                                           \
     sfr,                                                                                          \
     sfs,                                                                                          \
     sff,                                                                                          \
     u3,                                                                                           \
     sbr,                                                                                          \
     sbs,                                                                                          \
     sbf,                                                                                          \
     u4,                                                                                           \
     wfr,                                                                                          \
     u5,                                                                                           \
     wbr,                                                                                          \
     u6,                                                                                           \
     ssf,                                                                                          \
     ssr,                                                                                          \
     sss,                                                                                          \
     u7,                                                                                           \
     u8,                                                                                           \
     {u9a, u9b, u9c, u9d},                                                                         \
     cam,                                                                                          \
     &fight_style_attack_table[row],                                                               \
     MOVES_OF(row)},
#include "fight/fight_styles.def"
#undef FSTYLE_ROW
};

// Walks all 64 rows and 13 categories and measures each list up to its terminator. A list holding
// 4, 4, 7 and ATTACK_LIST_END gets count 3, and one holding only the terminator gets 0.
void init_fight_style_table() {
    for (fight_style_attacks& a : fight_style_attack_table)
        for (u32 c = 0; c < NUM_ATTACK_CATEGORIES; ++c) {
            // category() indexes from quick as if the members were an array, so c must stay below
            // NUM_ATTACK_CATEGORIES and the struct must hold nothing but attack lists.
            attack_list& l = a.category(c);
            // Starting again from 0 keeps a repeated call from adding to the earlier count.
            l.count = 0;
            // The terminator is the only bound. FSTYLE_LIST appends it to every list, even one
            // with no moves, so the loop has an end.
            while (l.list[l.count] != ATTACK_LIST_END)
                ++l.count;
        }
}

// Repeats in a list are its weights: from 4, 4, 7 the move index 4 is drawn two times in three.
// Before the counts are filled in, each count is 0 and a draw gives the list's first value.
s32 get_random_fighting_style_attack(u32 style, u32 category) {
    // Both parameters are unsigned, so a negative number passed in arrives as a huge one and is
    // rejected here too.
    if (style >= NUM_FSTYLES || category >= NUM_ATTACK_CATEGORIES) return -1;
    const attack_list& l = fstyle_table[style].ai_attacks->category(category);
    // An empty list draws index 0, its terminator: -1.
    return s32(l.list[randu0(l.count & 0xFFFF)]);
}
