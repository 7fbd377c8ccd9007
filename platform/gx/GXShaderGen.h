#pragma once
// Program generation: the part of the state a program depends on, gathered into a plain record
// whose bytes are the program cache's key, and the GLSL made from that record alone.
#include "platform/gx/GXState.h"
#include "platform/gx/GXVertexDecode.h"

#include <string>

namespace gx {

struct ProgramDesc {
    u8 has_nrm, has_clr0, has_clr1, has_pnmtx, tex_mask;
    u8 num_chans;
    struct Chan { u8 enable, amb_src, mat_src, light_mask, diff_fn, attn_fn; } chan[4];
    u8 num_texgens;
    struct Gen { u8 type, src, normalize, post; } gen[8];
    u8 num_stages;
    struct Stage {
        u8 texcoord, texmap, channel;
        u8 cin[4], ain[4];
        u8 cop, cbias, cscale, cclamp, cout;
        u8 aop, abias, ascale, aclamp, aout;
        u8 ras_swz[4], tex_swz[4];
        u8 kcsel, kasel;
    } stage[16];
    u8 alpha_comp0, alpha_comp1, alpha_op;
    u8 fog_type;
    u8 dst_alpha;
    u8 texmap_mask;
    u8 tev_int;       // combiner in integer arithmetic even where the float path would do
    u8 no_alpha_test; // the alpha compare left out (a depth-only pass draws every fragment)
};

// Only the fields that change the program's code are set; the rest stay zero so that equal
// set-ups have equal bytes.
void describe_program(const State& s, const OutLayout& layout, ProgramDesc* out);

// Both combiner paths give the same results; this keeps every program on the integer one (to
// compare the two).
void shader_gen_force_integer_tev(bool on);

struct ProgramSource {
    std::string vs, fs;
};
ProgramSource generate_program(const ProgramDesc& d);

// Vertex attribute locations of the decoded layout.
enum : u32 { LOC_POS = 0, LOC_NRM = 1, LOC_CLR0 = 2, LOC_CLR1 = 3, LOC_PNMTX = 4, LOC_TEX0 = 5 };

} // namespace gx
