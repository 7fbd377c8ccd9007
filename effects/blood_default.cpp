// The built-in blood and sweat sets, generated for fighter 0's body.
#include "effects/blood.h"

#include "effects/blood_default.inc"

// Builds two ready-made sets of surface and path data, one for blood and one for sweat, over
// arrays pulled in by the include. Each surface pairs vertex and polygon arrays with their counts,
// and each path pairs a target array with an edge array. The two functions at the end join a
// surface to its path table and hand out pointers to these globals, so callers share one copy and
// own nothing.
const bld_surface vezhrak_blood_bld_surface = {286, vezhrak_blood_bld_src_verts, 266,
                                               vezhrak_blood_bld_src_polys, nullptr};
const bld_surface vezhrak_sweat_bld_surface = {102, vezhrak_sweat_bld_src_verts, 90,
                                               vezhrak_sweat_bld_src_polys, nullptr};

namespace {

// N is deduced from both array references, so targets and edges of different lengths fail to
// compile and the stored count cannot drift from the data. The edges stay writable through the
// path, while the targets are const.
template <std::size_t N> bloodpath path_of(const s32 (&targets)[N], s32 (&edges)[N]) {
    return {nullptr, s32(N), targets, edges, 0.0f, 0.0f, 0.0f};
}

} // namespace

// An entry's place is its index, so reordering rows changes which path an index selects. An extra
// row fails to compile, but a missing one would leave a zeroed path with null arrays.
bloodpath vezhrak_blood_bloodpaths[NUM_BLOOD_REGIONS] = {
    path_of(vezhrak_blood_bloodpath_armfrontL_path_targets, vezhrak_blood_bloodpath_armfrontL_path_edges),
    path_of(vezhrak_blood_bloodpath_frontL_path_targets, vezhrak_blood_bloodpath_frontL_path_edges),
    path_of(vezhrak_blood_bloodpath_sideL_path_targets, vezhrak_blood_bloodpath_sideL_path_edges),
    path_of(vezhrak_blood_bloodpath_backL_path_targets, vezhrak_blood_bloodpath_backL_path_edges),
    path_of(vezhrak_blood_bloodpath_armbackL_path_targets, vezhrak_blood_bloodpath_armbackL_path_edges),
    path_of(vezhrak_blood_bloodpath_armfrontR_path_targets, vezhrak_blood_bloodpath_armfrontR_path_edges),
    path_of(vezhrak_blood_bloodpath_frontR_path_targets, vezhrak_blood_bloodpath_frontR_path_edges),
    path_of(vezhrak_blood_bloodpath_sideR_path_targets, vezhrak_blood_bloodpath_sideR_path_edges),
    path_of(vezhrak_blood_bloodpath_backR_path_targets, vezhrak_blood_bloodpath_backR_path_edges),
    path_of(vezhrak_blood_bloodpath_armbackR_path_targets, vezhrak_blood_bloodpath_armbackR_path_edges),
};

bloodpath vezhrak_sweat_bloodpaths[NUM_SWEAT_PATHS] = {
    path_of(vezhrak_sweat_bloodpath_outerR_sw_path_targets, vezhrak_sweat_bloodpath_outerR_sw_path_edges),
    path_of(vezhrak_sweat_bloodpath_midR_sw_path_targets, vezhrak_sweat_bloodpath_midR_sw_path_edges),
    path_of(vezhrak_sweat_bloodpath_innerR_sw_path_targets, vezhrak_sweat_bloodpath_innerR_sw_path_edges),
    path_of(vezhrak_sweat_bloodpath_innerL_sw_path_targets, vezhrak_sweat_bloodpath_innerL_sw_path_edges),
    path_of(vezhrak_sweat_bloodpath_outerL_sw_path_targets, vezhrak_sweat_bloodpath_outerL_sw_path_edges),
    path_of(vezhrak_sweat_bloodpath_midL_sw_path_targets, vezhrak_sweat_bloodpath_midL_sw_path_edges),
};

// The set is returned by value but points at the writable path table, so a change made through one
// copy shows in the others.
bld_source_set vezhrak_blood_set() {
    return {&vezhrak_blood_bld_surface, NUM_BLOOD_REGIONS, vezhrak_blood_bloodpaths};
}

bld_source_set vezhrak_sweat_set() {
    return {&vezhrak_sweat_bld_surface, NUM_SWEAT_PATHS, vezhrak_sweat_bloodpaths};
}
