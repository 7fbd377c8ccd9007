#include "kernel/utils.h"

#include <cstring>

#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"

const s32 female_char_list[6] = {9, 4, 11, 15, 17, 24};

namespace {

constexpr s32 kFighterIdEnd = 24;
constexpr f32 kTwoPi = 6.2831855f;

template <typename T> s32 fill_strided(s32 count, void* first, s32 stride, T value) {
    if (count < 1) return 0;
    auto* p = static_cast<unsigned char*>(first);
    for (s32 i = 0; i < count; ++i, p += stride) std::memcpy(p, &value, sizeof value);
    return count;
}

// Bulk draws regenerate the table as soon as it runs out, not once a frame.
inline void refresh_random_table() {
    if (reseed_rnd_tbl) reload_rnd_tbl();
}

} // namespace

s32 fill_array_float(s32 count, void* first, s32 stride, f32 value) {
    return fill_strided(count, first, stride, value);
}

s32 fill_array_int(s32 count, s32 value, void* first, s32 stride) {
    return fill_strided(count, first, stride, value);
}

s32 generate_cube_table(s32 count, const RwV3d* low, const RwV3d* size, void* first,
                        s32 stride) {
    auto* p = static_cast<unsigned char*>(first);
    for (s32 i = 0; i < count; ++i, p += stride) {
        refresh_random_table();
        f32 x = sfrand_ab(low->x, low->x + size->x);
        f32 y = sfrand_ab(low->y, low->y + size->y);
        f32 z = sfrand_ab(low->z, low->z + size->z);
        const f32 point[3] = {x, y, z};
        std::memcpy(p, point, sizeof point);
    }
    return count;
}

s32 generate_sphere_table(s32 count, const RwV3d* centre, s32 squared, RwV3d* first, f32 rmin,
                          f32 rmax) {
    for (s32 i = 0; i < count; ++i) {
        refresh_random_table();
        f32 r;
        if (rmin == rmax) {
            r = rmax;
        } else if (squared) {
            f32 t = frand(1.0f);
            r = rmin + t * t * (rmax - rmin);
        } else {
            r = rmin + frand(rmax - rmin);
        }
        f32 h = sfrand(r);
        f32 a = frand(kTwoPi);
        f32 q = r != 0.0f ? r * gxMathCos(gxMathArcSin(h / r)) : 0.0f;
        first[i] = {centre->x + q * gxMathCos(a), centre->y + q * gxMathSin(a), centre->z + h};
    }
    return count;
}

void get_point_on_circle(const RwV3d* centre, RwV3d* out, f32 radius, f32 angle) {
    *out = {centre->x + radius * gxMathSin(angle), centre->y,
            centre->z + radius * gxMathCos(angle)};
}

s32 am_i_female(s32 fighter_id) {
    for (const s32* p = female_char_list; *p != kFighterIdEnd; ++p)
        if (*p == fighter_id) return 1;
    return 0;
}
