/*
 * Turns the drawing state into a compact description and then into GLSL vertex and fragment shader
 * text. describe_program copies in what shapes the shader's code, while values such as matrices,
 * lights and colours stay uniforms. generate_program works from that description alone, so equal
 * descriptions give equal text. The vertex shader transforms, lights and generates texture
 * coordinates; the fragment shader runs the combiner stages in order over four registers, then the
 * alpha test and fog. The combiner arithmetic is written in floats or in integers for the whole
 * shader, as float_tev decides.
 */
#include "platform/gx/GXShaderGen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gx {

namespace {
bool g_force_int = false;
}

void shader_gen_force_integer_tev(bool on) { g_force_int = on; }

void describe_program(const State& s, const OutLayout& l, ProgramDesc* d) {
    // The cache compares and hashes the raw bytes of this struct, so padding and fields that are
    // skipped below must hold a fixed value. Clearing also leaves no_alpha_test at 0, which
    // depth_program_for sets afterwards.
    std::memset(d, 0, sizeof *d);
    d->has_nrm = l.nrm >= 0;
    d->has_clr0 = l.clr[0] >= 0;
    d->has_clr1 = l.clr[1] >= 0;
    d->has_pnmtx = l.pnmtx >= 0;
    for (int i = 0; i < 8; ++i)
        if (l.tex[i] >= 0) d->tex_mask |= u8(1 << i);

    d->num_chans = s.num_chans > 2 ? 2 : s.num_chans;
    for (int c = 0; c < 4; ++c) {
        // Entries 0 and 1 are the colour controls, 2 and 3 the alpha ones, so c & 1 is the channel
        // number. With one channel, entries 1 and 3 stay zero.
        if ((c & 1) >= d->num_chans) continue; // COLOR1/ALPHA1 only with two channels
        const ChanCtrl& cc = s.chan[c];
        ProgramDesc::Chan& o = d->chan[c];
        o.mat_src = cc.mat_src;
        o.enable = cc.enable;
        // An unlit channel uses none of these, and leaving them at zero lets states that differ
        // only in leftover light settings share a program.
        if (cc.enable) {
            o.amb_src = cc.amb_src;
            o.light_mask = cc.light_mask;
            o.diff_fn = cc.diff_fn;
            o.attn_fn = cc.attn_fn;
        }
    }

    d->num_texgens = s.num_texgens > 8 ? 8 : s.num_texgens;
    for (int i = 0; i < d->num_texgens; ++i) {
        const TexGen& g = s.texgen[i];
        d->gen[i].type = g.type;
        d->gen[i].src = g.src;
        d->gen[i].normalize = g.normalize;
        d->gen[i].post = g.pt_mtx != GX_PTIDENTITY;
    }

    // fragment_shader reads stage num_stages - 1 for its output, so there has to be at least one;
    // the upper bound keeps the index within 16 stages.
    d->num_stages = s.num_stages < 1 ? 1 : (s.num_stages > 16 ? 16 : s.num_stages);
    for (int i = 0; i < d->num_stages; ++i) {
        const TevStage& t = s.tev[i];
        ProgramDesc::Stage& o = d->stage[i];
        o.texcoord = t.texcoord;
        // 0xFF marks a stage without a texture. A real map is cut to 0..7 so that its bit fits
        // texmap_mask, which decides the samplers declared.
        o.texmap = t.texmap == GX_TEXMAP_NULL ? 0xFF : (t.texmap & 7);
        o.channel = t.channel;
        std::memcpy(o.cin, t.color_in, 4);
        std::memcpy(o.ain, t.alpha_in, 4);
        o.cop = t.color_op; o.cbias = t.color_bias; o.cscale = t.color_scale;
        o.cclamp = t.color_clamp; o.cout = t.color_out & 3;
        o.aop = t.alpha_op; o.abias = t.alpha_bias; o.ascale = t.alpha_scale;
        o.aclamp = t.alpha_clamp; o.aout = t.alpha_out & 3;
        // The swap table is resolved here rather than stored by number, so two states with
        // differently ordered tables but the same swizzles yield one description.
        std::memcpy(o.ras_swz, s.swap_table[t.ras_swap & 3], 4);
        std::memcpy(o.tex_swz, s.swap_table[t.tex_swap & 3], 4);
        o.kcsel = t.kcsel;
        o.kasel = t.kasel;
        if (o.texmap != 0xFF) d->texmap_mask |= u8(1 << o.texmap);
    }
    d->alpha_comp0 = s.alpha_comp0;
    d->alpha_comp1 = s.alpha_comp1;
    d->alpha_op = s.alpha_op;
    d->fog_type = s.fog_type;
    d->dst_alpha = s.dst_alpha_enable;
    d->tev_int = g_force_int;
}

namespace {

struct Out {
    std::string s;
    // The object itself counts as argument 1 for the format check, so the format string is number
    // 2. One call adds at most 511 characters and longer text is cut, so split long GLSL over
    // several calls.
    void operator()(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char buf[512];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        s += buf;
    }
};

const char* kSwz = "rgba";

// Colour channel value (rgb from channel c, alpha from channel 2 + c).
void emit_channel(Out& o, const ProgramDesc& d, int ch, bool alpha) {
    const ProgramDesc::Chan& c = d.chan[alpha ? 2 + ch : ch];
    const char* comp = alpha ? "a" : "rgb";
    const char* vtx = ch == 0 ? "vc0" : "vc1";
    o("  {\n");
    o("    vec4 mat = %s;\n", c.mat_src == GX_SRC_VTX ? vtx : (ch == 0 ? "u_mat[0]" : "u_mat[1]"));
    if (!c.enable) {
        o("    v_c%d.%s = mat.%s;\n", ch, comp, comp);
    } else {
        o("    vec4 lit = %s;\n", c.amb_src == GX_SRC_VTX ? vtx : (ch == 0 ? "u_amb[0]" : "u_amb[1]"));
        // Each enabled light adds colour * diffuse * attenuation, and the sum is clamped once
        // after the loop, so a negative term from the signed diffuse mode can darken what other
        // lights gave.
        for (int i = 0; i < 8; ++i) {
            if (!(c.light_mask & (1 << i))) continue;
            o("    {\n      vec3 ld = u_lpos[%d].xyz - P; float d2 = dot(ld, ld); float dd = sqrt(d2);\n", i);
            // A light exactly at the vertex has no direction; the zero vector avoids a division by
            // zero.
            o("      ld = dd > 0.0 ? ld / dd : vec3(0.0);\n");
            if (c.diff_fn == GX_DF_NONE) o("      float df = 1.0;\n");
            else if (c.diff_fn == GX_DF_SIGN) o("      float df = dot(N, ld);\n");
            else o("      float df = max(dot(N, ld), 0.0);\n");
            // Spot attenuation divides an angle polynomial by a distance polynomial. With u_lk at
            // (1, 0, 0.01), distance 10 and an angle term of 1, da is 1 + 0 + 0.01 * 100 = 2, so
            // at is 0.5. A divisor of zero or less switches the light off.
            if (c.attn_fn == GX_AF_SPOT) {
                o("      float cs = max(0.0, dot(ld, u_ldir[%d].xyz));\n", i);
                o("      float aa = max(0.0, dot(u_la[%d].xyz, vec3(1.0, cs, cs * cs)));\n", i);
                o("      float da = dot(u_lk[%d].xyz, vec3(1.0, dd, d2));\n", i);
                o("      float at = da > 0.0 ? aa / da : 0.0;\n");
            } else if (c.attn_fn == GX_AF_SPEC) {
                // The specular form uses the same cosine in both polynomials, so distance plays no
                // part, and takes cosine 0 where the surface faces away from the light.
                o("      float cs = dot(N, ld) >= 0.0 ? max(0.0, dot(N, u_ldir[%d].xyz)) : 0.0;\n", i);
                o("      float aa = max(0.0, dot(u_la[%d].xyz, vec3(1.0, cs, cs * cs)));\n", i);
                o("      float da = dot(u_lk[%d].xyz, vec3(1.0, cs, cs * cs));\n", i);
                o("      float at = da > 0.0 ? aa / da : 0.0;\n");
            } else {
                o("      float at = 1.0;\n");
            }
            o("      lit += u_lcol[%d] * (df * at);\n    }\n", i);
        }
        o("    v_c%d.%s = mat.%s * clamp(lit.%s, 0.0, 1.0);\n", ch, comp, comp, comp);
    }
    o("  }\n");
}

std::string vertex_shader(const ProgramDesc& d) {
    Out o;
    o("#version 330 core\n");
    o("layout(location = 0) in vec3 a_pos;\n");
    if (d.has_nrm) o("layout(location = 1) in vec3 a_nrm;\n");
    if (d.has_clr0) o("layout(location = 2) in vec4 a_clr0;\n");
    if (d.has_clr1) o("layout(location = 3) in vec4 a_clr1;\n");
    if (d.has_pnmtx) o("layout(location = 4) in float a_pnmtx;\n");
    for (int i = 0; i < 8; ++i)
        if (d.tex_mask & (1 << i)) o("layout(location = %d) in vec2 a_tex%d;\n", LOC_TEX0 + i, i);
    o("uniform vec4 u_proj[4];\nuniform vec2 u_depth;\n");
    o("out float gl_ClipDistance[2];\n");
    // Thirty rows hold ten matrices of three rows each. The sizes must agree with the U_POSMTX
    // upload, which chooses between 30 and 3 rows by the same has_pnmtx flag.
    o("uniform vec4 u_pos[%d];\nuniform vec4 u_nrm[%d];\n", d.has_pnmtx ? 30 : 3, d.has_pnmtx ? 30 : 3);
    if (d.num_texgens) o("uniform vec4 u_tg[%d];\nuniform vec4 u_pt[%d];\n", d.num_texgens * 3, d.num_texgens * 3);
    o("uniform vec4 u_amb[2];\nuniform vec4 u_mat[2];\n");
    o("uniform vec4 u_lcol[8];\nuniform vec4 u_lpos[8];\nuniform vec4 u_ldir[8];\n");
    o("uniform vec4 u_la[8];\nuniform vec4 u_lk[8];\n");
    o("out vec4 v_c0;\nout vec4 v_c1;\nout float v_eyez;\n");
    for (int i = 0; i < d.num_texgens; ++i) o("out vec3 v_tc%d;\n", i);
    o("void main() {\n");
    // The index arrives as a float attribute; adding 0.5 before truncation guards against a value
    // just below the whole number. It is a row, so 6 selects rows 6, 7 and 8.
    o("  int m = %s;\n", d.has_pnmtx ? "int(a_pnmtx + 0.5)" : "0");
    o("  vec4 p4 = vec4(a_pos, 1.0);\n");
    o("  vec3 P = vec3(dot(u_pos[m], p4), dot(u_pos[m + 1], p4), dot(u_pos[m + 2], p4));\n");
    if (d.has_nrm)
        o("  vec3 N = vec3(dot(u_nrm[m].xyz, a_nrm), dot(u_nrm[m + 1].xyz, a_nrm), dot(u_nrm[m + 2].xyz, a_nrm));\n");
    else
        o("  vec3 N = vec3(0.0, 0.0, 1.0);\n");
    o("  vec4 e4 = vec4(P, 1.0);\n");
    o("  vec4 clip = vec4(dot(u_proj[0], e4), dot(u_proj[1], e4), dot(u_proj[2], e4), dot(u_proj[3], e4));\n");
    // The console's clip depth runs from -w (near) to 0 (far), and its viewport maps that range
    // onto near z..far z (u_depth) even past 0 and 1, clamping per fragment: GL draws with depth
    // clamping and a depth range of 0..1, and clips against the console's planes itself.
    o("  float zs = u_depth.y - u_depth.x;\n");
    // Dividing by w and mapping -1..1 to 0..1 gives near + zs * (z / w + 1). For a range of 0.2 to
    // 0.8, z = -w lands on 0.2, z = -w / 2 on 0.5 and z = 0 on 0.8.
    o("  gl_Position = vec4(clip.xy, 2.0 * zs * clip.z + (2.0 * zs - 1.0 + 2.0 * u_depth.x) * clip.w, clip.w);\n");
    // Both distances are zero or more just when z lies between -w and 0, so GL cuts away whatever
    // is outside.
    o("  gl_ClipDistance[0] = clip.z + clip.w;\n  gl_ClipDistance[1] = -clip.z;\n");
    o("  v_eyez = -P.z;\n");
    o("  vec4 vc0 = %s;\n  vec4 vc1 = %s;\n", d.has_clr0 ? "a_clr0" : "vec4(1.0)", d.has_clr1 ? "a_clr1" : "vec4(1.0)");
    o("  v_c0 = vec4(0.0); v_c1 = vec4(0.0);\n");
    // Channels are written before the texture coordinates, because a generator with a colour
    // source reads v_c0 or v_c1 back. Channels past num_chans keep the zero set above.
    for (int ch = 0; ch < d.num_chans; ++ch) {
        emit_channel(o, d, ch, false);
        emit_channel(o, d, ch, true);
    }
    for (int i = 0; i < d.num_texgens; ++i) {
        const ProgramDesc::Gen& g = d.gen[i];
        std::string src;
        // Position, normal and coordinates are taken raw, before the position matrix. A normal or
        // coordinate that the vertex lacks is replaced by a constant, as the shader then declares
        // no such input.
        if (g.src == GX_TG_POS) src = "vec4(a_pos, 1.0)";
        else if (g.src == GX_TG_NRM) src = d.has_nrm ? "vec4(a_nrm, 1.0)" : "vec4(0.0, 0.0, 1.0, 1.0)";
        else if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7) {
            const int t = g.src - GX_TG_TEX0;
            src = (d.tex_mask & (1 << t)) ? "vec4(a_tex" + std::to_string(t) + ", 1.0, 1.0)" : "vec4(0.0, 0.0, 1.0, 1.0)";
        } else if (g.src == GX_TG_COLOR0) src = "vec4(v_c0.rg, 1.0, 1.0)";
        else if (g.src == GX_TG_COLOR1) src = "vec4(v_c1.rg, 1.0, 1.0)";
        else src = "vec4(0.0, 0.0, 1.0, 1.0)";
        o("  {\n    vec4 s = %s;\n", src.c_str());
        // A 3x4 matrix yields its own third component for the fragment shader to divide by, while
        // the 2x4 and SRTG forms fix it at 1.
        if (g.type == GX_TG_MTX3x4)
            o("    vec3 t = vec3(dot(u_tg[%d], s), dot(u_tg[%d], s), dot(u_tg[%d], s));\n", i * 3, i * 3 + 1, i * 3 + 2);
        else if (g.type == GX_TG_MTX2x4)
            o("    vec3 t = vec3(dot(u_tg[%d], s), dot(u_tg[%d], s), 1.0);\n", i * 3, i * 3 + 1);
        else if (g.type == GX_TG_SRTG)
            o("    vec3 t = vec3(s.xy, 1.0);\n");
        else
            o("    vec3 t = vec3(0.0, 0.0, 1.0);\n"); // bump mapping is not used
        if (g.normalize) o("    t = normalize(t);\n");
        if (g.post)
            o("    vec4 t4 = vec4(t, 1.0); t = vec3(dot(u_pt[%d], t4), dot(u_pt[%d], t4), dot(u_pt[%d], t4));\n",
              i * 3, i * 3 + 1, i * 3 + 2);
        o("    v_tc%d = t;\n  }\n", i);
    }
    o("}\n");
    return o.s;
}

// --- Combiner ---
//
// Both paths compute the hardware's integer results exactly. The float path holds the same
// integers in floats (every intermediate stays far below 2^24, and every division is by a power
// of two followed by floor), which software rasterisers run cheaper than int vectors; it covers
// the lerp operations, the integer path every stage.

constexpr int kFrac[8] = {255, 223, 191, 159, 128, 96, 64, 32};

// The constant an input stands for, or -1.
int colour_const(u8 a, u8 kcsel) {
    switch (a & 15) {
    case GX_CC_ONE: return 255;
    case GX_CC_HALF: return 128;
    case GX_CC_ZERO: return 0;
    // Selectors 0 to 7 name fixed fractions, 4 giving 128 for one, so they can fold at generation
    // time. Higher selectors count as unknown here.
    case GX_CC_KONST: return kcsel < 8 ? kFrac[kcsel] : -1;
    default: return -1;
    }
}

int alpha_const(u8 a, u8 kasel) {
    switch (a & 7) {
    case GX_CA_ZERO: return 0;
    case GX_CA_KONST: return kasel < 8 ? kFrac[kasel] : -1;
    default: return -1;
    }
}

// Register of a colour input (0..3), or -1.
int colour_reg(u8 a) { return (a & 15) < 8 ? (a & 15) >> 1 : -1; }
// Alpha inputs 0 to 3 are the registers themselves. Colour inputs come in pairs instead, rgb then
// alpha, so colour input 5 is the alpha of register 2.
int alpha_reg(u8 a) { return (a & 7) < 4 ? (a & 7) : -1; }

std::string konst_rgb(u8 sel, bool flt) {
    const char* v3 = flt ? "vec3" : "ivec3";
    const char* k = flt ? "u_kcolf" : "u_kcol";
    if (sel < 8) return std::string(v3) + "(" + std::to_string(kFrac[sel]) + (flt ? ".0)" : ")");
    if (sel >= 12 && sel <= 15) return std::string(k) + "[" + std::to_string(sel - 12) + "].rgb";
    // Selectors 16 to 31 spread one component over rgb: the low two bits pick the constant and the
    // next two the component. Selector 22 gives constant 2 and component (22 - 16) >> 2 = 1, which
    // is green. Selectors 8 to 11 fall through to zero.
    if (sel >= 16 && sel <= 31) {
        const int i = sel & 3, c = (sel - 16) >> 2;
        return std::string(v3) + "(" + k + "[" + std::to_string(i) + "]." + kSwz[c] + ")";
    }
    return std::string(v3) + "(0)";
}

std::string konst_a(u8 sel, bool flt) {
    if (sel < 8) return std::to_string(kFrac[sel]) + (flt ? ".0" : "");
    if (sel >= 16 && sel <= 31) {
        const int i = sel & 3, c = (sel - 16) >> 2;
        return std::string(flt ? "u_kcolf[" : "u_kcol[") + std::to_string(i) + "]." + kSwz[c];
    }
    return flt ? "0.0" : "0";
}

const char* compare_glsl(u8 f) {
    static const char* t[8] = {"false", "(a < r)", "(a == r)", "(a <= r)", "(a > r)", "(a != r)", "(a >= r)", "true"};
    return t[f & 7];
}

// The float path: every stage a lerp (the compare operations stay integer).
bool float_tev(const ProgramDesc& d) {
    if (d.tev_int) return false;
    // One comparison in any stage puts the whole shader on the integer path, because the registers
    // carried from stage to stage have a single type.
    for (int i = 0; i < d.num_stages; ++i)
        if (d.stage[i].cop > GX_TEV_SUB || d.stage[i].aop > GX_TEV_SUB) return false;
    return true;
}

// The lerp term ((x << s) + R) >> 8 of x = a (256 - c') + b c', c' = c + (c >> 7), in floats
// holding integers; a, b and c are 8-bit. Constant inputs fold.
std::string lerp_f(const char* a, const char* b, const char* c, int ka, int kb, int kc, int s, int r,
                   const char* zero) {
    // Stretches 0..255 to 0..256 so that full weight reaches b exactly: 255 becomes 256, 128
    // becomes 129 and 127 stays.
    const int cp = kc < 0 ? -1 : kc + (kc >> 7);
    // Both products vanish here: either a and b are 0, or the one that may not be 0 has weight 0.
    // The rounding term alone is below 256 and shifts down to 0.
    if ((ka == 0 && (kb == 0 || cp == 0)) || (kb == 0 && cp == 256)) return zero;
    // R < 256: with c' at 0 or 256 the lerp is a or b exactly, shifted.
    const std::string mul = s ? std::string(" * ") + (s == 1 ? "2.0" : "4.0") : "";
    if (cp == 0) return std::string(a) + mul;
    if (cp == 256) return std::string(b) + mul;
    std::string cpx = cp >= 0 ? std::to_string(cp) + ".0" : std::string("(") + c + " + step(128.0, " + c + "))";
    std::string x;
    if (ka == 0) x = std::string(b) + " * " + cpx;
    else x = std::string("(") + a + " * (256.0 - " + cpx + ") + " + b + " * " + cpx + ")";
    char tail[64];
    // Shift, rounding and >> 8 are merged into one multiply and one add: scale 4 gives 4 / 256 =
    // 0.015625 and rounding 127 gives 127 / 256. With a = 10, b = 20, c = 128 and no scale, x = 10
    // * 127 + 20 * 129 = 3850, and floor(3850 / 256 + 0.5) is 15.
    std::snprintf(tail, sizeof tail, " * %s + %s)", s == 2 ? "0.015625" : s == 1 ? "0.0078125" : "0.00390625",
                  r == 128 ? "0.5" : r == 127 ? "0.49609375" : "0.0");
    return "floor(" + x + tail;
}

// What the generator knows of each register as it walks the stages: written is false while the
// register still holds its uniform value, and known8 is true when the last write was clamped to
// 0..255. Colour and alpha are tracked apart, since a stage may send them to different registers.
struct Regs {
    bool written[4] = {}, known8[4] = {};     // rgb
    bool awritten[4] = {}, aknown8[4] = {};   // alpha
};

std::string fragment_shader(const ProgramDesc& d) {
    const bool flt = float_tev(d);
    Out o;
    o("#version 330 core\n");
    o("in vec4 v_c0;\nin vec4 v_c1;\nin float v_eyez;\n");
    for (int i = 0; i < d.num_texgens; ++i) o("in vec3 v_tc%d;\n", i);
    for (int i = 0; i < 8; ++i)
        if (d.texmap_mask & (1 << i)) o("uniform sampler2D s_map%d;\n", i);
    if (flt) o("uniform vec4 u_regf[4];\nuniform vec4 u_reg8[4];\nuniform vec4 u_kcolf[4];\n");
    else o("uniform ivec4 u_reg[4];\nuniform ivec4 u_kcol[4];\n");
    o("uniform ivec2 u_aref;\n");
    o("uniform vec4 u_fog;\nuniform vec4 u_fogcol;\nuniform float u_dstalpha;\n");
    // Two colour outputs feed dual-source blending: the first carries the fixed destination alpha
    // to store, the second keeps the computed alpha so that blend factors can still use it.
    if (d.dst_alpha) {
        o("layout(location = 0, index = 0) out vec4 o_col;\n");
        o("layout(location = 0, index = 1) out vec4 o_blend;\n");
    } else {
        o("layout(location = 0) out vec4 o_col;\n");
    }
    if (flt) {
        // Samples and interpolated colours stay within half a step of 0..1: no clamp needed.
        o("vec4 to8(vec4 v) { return floor(v * 255.0 + 0.5); }\n");
    } else {
        // a, b and c take the low 8 bits; d keeps the signed 11-bit value.
        o("ivec3 lerp3(ivec3 a, ivec3 b, ivec3 c, int s, int r) {\n"
          "  a &= 255; b &= 255; c &= 255; ivec3 c2 = c + (c >> 7);\n"
          "  return (((a * (256 - c2) + b * c2) << s) + r) >> 8;\n}\n");
        o("int lerp1(int a, int b, int c, int s, int r) {\n"
          "  a &= 255; b &= 255; c &= 255; int c2 = c + (c >> 7);\n"
          "  return (((a * (256 - c2) + b * c2) << s) + r) >> 8;\n}\n");
        o("ivec4 to8(vec4 v) { return ivec4(clamp(v, 0.0, 1.0) * 255.0 + 0.5); }\n");
    }
    o("void main() {\n");
    if (flt) {
        o("  vec4 r0 = u_regf[0], r1 = u_regf[1], r2 = u_regf[2], r3 = u_regf[3];\n");
        o("  vec4 c0 = to8(v_c0), c1 = to8(v_c1);\n");
    } else {
        o("  ivec4 r0 = u_reg[0], r1 = u_reg[1], r2 = u_reg[2], r3 = u_reg[3];\n");
        o("  ivec4 c0 = to8(v_c0), c1 = to8(v_c1);\n");
    }
    const char* v4 = flt ? "vec4" : "ivec4";
    Regs regs;
    static const int kBias[4] = {0, 128, -128, 0};
    for (int i = 0; i < d.num_stages; ++i) {
        const ProgramDesc::Stage& st = d.stage[i];
        o("  { // stage %d\n", i);
        const char* ras = flt ? "vec4(0.0)" : "ivec4(0)";
        if (st.channel == GX_COLOR0 || st.channel == GX_ALPHA0 || st.channel == GX_COLOR0A0) ras = "c0";
        else if (st.channel == GX_COLOR1 || st.channel == GX_ALPHA1 || st.channel == GX_COLOR1A1) ras = "c1";
        o("    %s ras = %s.%c%c%c%c;\n", v4, ras, kSwz[st.ras_swz[0] & 3], kSwz[st.ras_swz[1] & 3],
          kSwz[st.ras_swz[2] & 3], kSwz[st.ras_swz[3] & 3]);
        if (st.texmap != 0xFF) {
            // A coordinate that no generator produces has no v_tc input, so the texture is read at
            // (0, 0).
            if (st.texcoord < d.num_texgens)
            {
                const ProgramDesc::Gen& g = d.gen[st.texcoord];
                // Without a post matrix or normalising, 2x4 and SRTG coordinates have q = 1.
                if (!g.post && !g.normalize && (g.type == GX_TG_MTX2x4 || g.type == GX_TG_SRTG))
                    o("    vec2 uv = v_tc%d.xy;\n", st.texcoord);
                else
                    o("    vec3 tc = v_tc%d; vec2 uv = tc.xy / (tc.z != 0.0 ? tc.z : 1.0);\n", st.texcoord);
            }
            else
                o("    vec2 uv = vec2(0.0);\n");
            o("    %s tx = to8(texture(s_map%d, uv)).%c%c%c%c;\n", v4, st.texmap, kSwz[st.tex_swz[0] & 3],
              kSwz[st.tex_swz[1] & 3], kSwz[st.tex_swz[2] & 3], kSwz[st.tex_swz[3] & 3]);
        } else {
            o("    %s tx = %s(0);\n", v4, v4);
        }
        o("    %s kc = %s(%s, %s);\n", v4, v4, konst_rgb(st.kcsel, flt).c_str(), konst_a(st.kasel, flt).c_str());
        // Halving cannot be a left shift, so s stays 0 for it and the halving is applied to the
        // finished sum further down.
        const int s = st.cscale == GX_CS_SCALE_2 ? 1 : st.cscale == GX_CS_SCALE_4 ? 2 : 0;
        const int sa = st.ascale == GX_CS_SCALE_2 ? 1 : st.ascale == GX_CS_SCALE_4 ? 2 : 0;
        // The rounding is 127 when the lerp is subtracted, so that exact halves still round the
        // final result upwards: a sum of 128 gives (128 + 128) >> 8 = 1 when added and (128 + 127)
        // >> 8 = 0 when subtracted. A halved stage adds no rounding.
        const int rnd = st.cscale == GX_CS_DIVIDE_2 ? 0 : st.cop == GX_TEV_SUB ? 127 : 128;
        const int rnda = st.ascale == GX_CS_DIVIDE_2 ? 0 : st.aop == GX_TEV_SUB ? 127 : 128;
        if (flt) {
            static const char* cin[16] = {"r0.rgb", "r0.aaa", "r1.rgb", "r1.aaa", "r2.rgb", "r2.aaa",
                                          "r3.rgb", "r3.aaa", "tx.rgb", "tx.aaa", "ras.rgb", "ras.aaa",
                                          "vec3(255.0)", "vec3(128.0)", "kc.rgb", "vec3(0.0)"};
            static const char* ain[8] = {"r0.a", "r1.a", "r2.a", "r3.a", "tx.a", "ras.a", "kc.a", "0.0"};
            // An 8-bit view of a register input: as it stands once a clamped stage wrote it, the
            // uniform's low bits before any stage did, else its low 8 bits taken here.
            auto c8 = [&](u8 a) -> std::string {
                const int r = colour_reg(a);
                if (r < 0) return cin[a & 15];
                const bool alpha = a & 1;
                const bool wr = alpha ? regs.awritten[r] : regs.written[r];
                const bool k8 = alpha ? regs.aknown8[r] : regs.known8[r];
                const char* sw = alpha ? "aaa" : "rgb";
                char b[48];
                // mod with a positive divisor matches & 255 for negative values too: -1 becomes
                // 255 and 300 becomes 44. The first two cases already hold 8-bit values and skip
                // that work.
                if (!wr) std::snprintf(b, sizeof b, "u_reg8[%d].%s", r, sw);
                else if (k8) std::snprintf(b, sizeof b, "r%d.%s", r, sw);
                else std::snprintf(b, sizeof b, "mod(r%d.%s, 256.0)", r, sw);
                return b;
            };
            auto a8 = [&](u8 a) -> std::string {
                const int r = alpha_reg(a);
                if (r < 0) return ain[a & 7];
                char b[40];
                if (!regs.awritten[r]) std::snprintf(b, sizeof b, "u_reg8[%d].a", r);
                else if (regs.aknown8[r]) std::snprintf(b, sizeof b, "r%d.a", r);
                else std::snprintf(b, sizeof b, "mod(r%d.a, 256.0)", r);
                return b;
            };
            o("    vec3 ca = %s, cb = %s, cc = %s, cd = %s;\n", c8(st.cin[0]).c_str(), c8(st.cin[1]).c_str(),
              c8(st.cin[2]).c_str(), cin[st.cin[3] & 15]);
            o("    float aa = %s, ab = %s, ac = %s, ad = %s;\n", a8(st.ain[0]).c_str(), a8(st.ain[1]).c_str(),
              a8(st.ain[2]).c_str(), ain[st.ain[3] & 7]);
            const std::string lc =
                lerp_f("ca", "cb", "cc", colour_const(st.cin[0], st.kcsel), colour_const(st.cin[1], st.kcsel),
                       colour_const(st.cin[2], st.kcsel), s, rnd, "vec3(0.0)");
            const std::string la =
                lerp_f("aa", "ab", "ac", alpha_const(st.ain[0], st.kasel), alpha_const(st.ain[1], st.kasel),
                       alpha_const(st.ain[2], st.kasel), sa, rnda, "0.0");
            auto base = [](const char* dv, int kd, int bias, int sh, bool vec) {
                std::string b;
                if (kd == 0 && bias == 0) return std::string(vec ? "vec3(0.0)" : "0.0");
                b = bias ? std::string("(") + dv + (bias > 0 ? " + 128.0)" : " - 128.0)") : std::string(dv);
                if (sh) b += sh == 1 ? " * 2.0" : " * 4.0";
                return b;
            };
            const std::string bc = base("cd", colour_const(st.cin[3], st.kcsel), kBias[st.cbias & 3], s, true);
            const std::string ba = base("ad", alpha_const(st.ain[3], st.kasel), kBias[st.abias & 3], sa, false);
            const char cs = st.cop == GX_TEV_SUB ? '-' : '+', as = st.aop == GX_TEV_SUB ? '-' : '+';
            // floor keeps this equal to an arithmetic right shift for negative sums: -3 gives -2,
            // not -1.
            if (st.cscale == GX_CS_DIVIDE_2) o("    vec3 rc = floor((%s %c %s) * 0.5);\n", bc.c_str(), cs, lc.c_str());
            else o("    vec3 rc = %s %c %s;\n", bc.c_str(), cs, lc.c_str());
            if (st.ascale == GX_CS_DIVIDE_2) o("    float ra = floor((%s %c %s) * 0.5);\n", ba.c_str(), as, la.c_str());
            else o("    float ra = %s %c %s;\n", ba.c_str(), as, la.c_str());
            // The clamp goes where the result cannot leave its range.
            auto range = [&](int kd, bool d8, int bias, int sh, bool sub, bool half, int* lo, int* hi) {
                // Bounds the stage's result from what is known of d: a constant is exact, a
                // register may be -1024..1023, anything else is 0..255. An added lerp can raise
                // the top by 255 * scale, and a subtracted one can lower the bottom by as much.
                int dlo = kd >= 0 ? kd : d8 ? 0 : -1024, dhi = kd >= 0 ? kd : d8 ? 255 : 1023;
                dlo = (dlo + bias) * (1 << sh);
                dhi = (dhi + bias) * (1 << sh);
                const int lmax = 255 * (1 << sh); // x <= 255 * 256 and R < 256
                *lo = sub ? dlo - lmax : dlo;
                *hi = sub ? dhi : dhi + lmax;
                if (half) *lo >>= 1, *hi >>= 1;
            };
            int lo, hi;
            range(colour_const(st.cin[3], st.kcsel), colour_reg(st.cin[3]) < 0, kBias[st.cbias & 3], s,
                  st.cop == GX_TEV_SUB, st.cscale == GX_CS_DIVIDE_2, &lo, &hi);
            // With d from a texture, no bias or scale and an added lerp, the range is 0..510, so a
            // clamped stage needs the clamp. Halved it is 0..255 and the clamp is left out; a
            // constant 0 for d does the same without halving.
            if (st.cclamp ? (lo < 0 || hi > 255) : (lo < -1024 || hi > 1023))
                o("    rc = %s;\n", st.cclamp ? "clamp(rc, 0.0, 255.0)" : "clamp(rc, -1024.0, 1023.0)");
            range(alpha_const(st.ain[3], st.kasel), alpha_reg(st.ain[3]) < 0, kBias[st.abias & 3], sa,
                  st.aop == GX_TEV_SUB, st.ascale == GX_CS_DIVIDE_2, &lo, &hi);
            if (st.aclamp ? (lo < 0 || hi > 255) : (lo < -1024 || hi > 1023))
                o("    ra = %s;\n", st.aclamp ? "clamp(ra, 0.0, 255.0)" : "clamp(ra, -1024.0, 1023.0)");
        } else {
            static const char* cin[16] = {"r0.rgb", "r0.aaa", "r1.rgb", "r1.aaa", "r2.rgb", "r2.aaa",
                                          "r3.rgb", "r3.aaa", "tx.rgb", "tx.aaa", "ras.rgb", "ras.aaa",
                                          "ivec3(255)", "ivec3(128)", "kc.rgb", "ivec3(0)"};
            static const char* ain[8] = {"r0.a", "r1.a", "r2.a", "r3.a", "tx.a", "ras.a", "kc.a", "0"};
            o("    ivec3 ca = %s, cb = %s, cc = %s, cd = %s;\n", cin[st.cin[0] & 15], cin[st.cin[1] & 15],
              cin[st.cin[2] & 15], cin[st.cin[3] & 15]);
            o("    int aa = %s, ab = %s, ac = %s, ad = %s;\n", ain[st.ain[0] & 7], ain[st.ain[1] & 7],
              ain[st.ain[2] & 7], ain[st.ain[3] & 7]);
            if (st.cop <= GX_TEV_SUB) {
                o("    ivec3 rc = (cd + %d) * %d %c lerp3(ca, cb, cc, %d, %d);\n", kBias[st.cbias & 3], 1 << s,
                  st.cop == GX_TEV_SUB ? '-' : '+', s, rnd);
                if (st.cscale == GX_CS_DIVIDE_2) o("    rc = rc >> 1;\n");
            } else {
                // Comparisons add c to d when a passes against b, with bias and scale left out.
                // GR16 and BGR24 join components into one number with red lowest: green 1 and red
                // 2 make 258. The RGB8 forms decide each component on its own.
                o("    ivec3 xa = ca & 255, xb = cb & 255, xc = cc & 255;\n");
                switch (st.cop) {
                case GX_TEV_COMP_R8_GT: o("    ivec3 rc = cd + (xa.r > xb.r ? xc : ivec3(0));\n"); break;
                case GX_TEV_COMP_R8_EQ: o("    ivec3 rc = cd + (xa.r == xb.r ? xc : ivec3(0));\n"); break;
                case GX_TEV_COMP_GR16_GT: o("    ivec3 rc = cd + (((xa.g << 8) | xa.r) > ((xb.g << 8) | xb.r) ? xc : ivec3(0));\n"); break;
                case GX_TEV_COMP_GR16_EQ: o("    ivec3 rc = cd + (((xa.g << 8) | xa.r) == ((xb.g << 8) | xb.r) ? xc : ivec3(0));\n"); break;
                case GX_TEV_COMP_BGR24_GT: o("    ivec3 rc = cd + (((xa.b << 16) | (xa.g << 8) | xa.r) > ((xb.b << 16) | (xb.g << 8) | xb.r) ? xc : ivec3(0));\n"); break;
                case GX_TEV_COMP_BGR24_EQ: o("    ivec3 rc = cd + (((xa.b << 16) | (xa.g << 8) | xa.r) == ((xb.b << 16) | (xb.g << 8) | xb.r) ? xc : ivec3(0));\n"); break;
                case GX_TEV_COMP_RGB8_GT: o("    ivec3 rc = cd + ivec3(greaterThan(xa, xb)) * xc;\n"); break;
                case GX_TEV_COMP_RGB8_EQ: o("    ivec3 rc = cd + ivec3(equal(xa, xb)) * xc;\n"); break;
                default: o("    ivec3 rc = cd;\n"); break;
                }
            }
            o("    rc = %s;\n", st.cclamp ? "clamp(rc, 0, 255)" : "clamp(rc, -1024, 1023)");
            if (st.aop <= GX_TEV_SUB) {
                o("    int ra = (ad + %d) * %d %c lerp1(aa, ab, ac, %d, %d);\n", kBias[st.abias & 3], 1 << sa,
                  st.aop == GX_TEV_SUB ? '-' : '+', sa, rnda);
                if (st.ascale == GX_CS_DIVIDE_2) o("    ra = ra >> 1;\n");
            } else {
                // The alpha comparisons other than A8 compare the stage's colour inputs.
                o("    ivec3 ya = ca & 255, yb = cb & 255; int za = aa & 255, zb = ab & 255, zc = ac & 255;\n");
                switch (st.aop) {
                case GX_TEV_COMP_R8_GT: o("    int ra = ad + (ya.r > yb.r ? zc : 0);\n"); break;
                case GX_TEV_COMP_R8_EQ: o("    int ra = ad + (ya.r == yb.r ? zc : 0);\n"); break;
                case GX_TEV_COMP_GR16_GT: o("    int ra = ad + (((ya.g << 8) | ya.r) > ((yb.g << 8) | yb.r) ? zc : 0);\n"); break;
                case GX_TEV_COMP_GR16_EQ: o("    int ra = ad + (((ya.g << 8) | ya.r) == ((yb.g << 8) | yb.r) ? zc : 0);\n"); break;
                case GX_TEV_COMP_BGR24_GT: o("    int ra = ad + (((ya.b << 16) | (ya.g << 8) | ya.r) > ((yb.b << 16) | (yb.g << 8) | yb.r) ? zc : 0);\n"); break;
                case GX_TEV_COMP_BGR24_EQ: o("    int ra = ad + (((ya.b << 16) | (ya.g << 8) | ya.r) == ((yb.b << 16) | (yb.g << 8) | yb.r) ? zc : 0);\n"); break;
                case GX_TEV_COMP_A8_GT: o("    int ra = ad + (za > zb ? zc : 0);\n"); break;
                case GX_TEV_COMP_A8_EQ: o("    int ra = ad + (za == zb ? zc : 0);\n"); break;
                default: o("    int ra = ad;\n"); break;
                }
            }
            o("    ra = %s;\n", st.aclamp ? "clamp(ra, 0, 255)" : "clamp(ra, -1024, 1023)");
        }
        // Stored only after both results are computed, so the alpha half of a stage still sees the
        // registers as they were before its colour half wrote.
        o("    r%d.rgb = rc;\n    r%d.a = ra;\n", st.cout, st.aout);
        regs.written[st.cout] = true;
        // An unclamped write must clear the flag, or a later stage would skip the mod it needs.
        regs.known8[st.cout] = st.cclamp != 0;
        regs.awritten[st.aout] = true;
        regs.aknown8[st.aout] = st.aclamp != 0;
        o("  }\n");
    }
    // The frame takes the last stage's results, whichever register they went to; an unclamped
    // result keeps its low 8 bits.
    const ProgramDesc::Stage& last = d.stage[d.num_stages - 1];
    if (flt) {
        o("  vec4 outc = vec4(%s, %s);\n",
          (std::string(last.cclamp ? "r" : "mod(r") + std::to_string(last.cout) + (last.cclamp ? ".rgb" : ".rgb, 256.0)")).c_str(),
          (std::string(last.aclamp ? "r" : "mod(r") + std::to_string(last.aout) + (last.aclamp ? ".a" : ".a, 256.0)")).c_str());
    } else {
        o("  ivec4 outc = ivec4(r%d.rgb%s, r%d.a%s);\n", last.cout, last.cclamp ? "" : " & 255", last.aout,
          last.aclamp ? "" : " & 255");
    }
    // Two ALWAYS compares joined by AND can never discard, so no test is written. The depth-only
    // variant drops the test whatever the compares are.
    if (!d.no_alpha_test &&
        !(d.alpha_comp0 == GX_ALWAYS && d.alpha_comp1 == GX_ALWAYS && d.alpha_op == GX_AOP_AND)) {
        std::string t0 = compare_glsl(d.alpha_comp0), t1 = compare_glsl(d.alpha_comp1);
        auto subst = [](std::string s, const char* ref) {
            // The compare text holds r as a placeholder for the reference: (a < r) becomes (a <
            // u_aref.x). The constants true and false hold none. The replacement does not contain
            // the searched text, so the loop ends.
            for (size_t p; (p = s.find(" r)")) != std::string::npos;) s.replace(p, 3, std::string(" ") + ref + ")");
            return s;
        };
        t0 = subst(t0, flt ? "float(u_aref.x)" : "u_aref.x");
        t1 = subst(t1, flt ? "float(u_aref.y)" : "u_aref.y");
        o("  { %s a = outc.a;\n    bool p0 = %s, p1 = %s;\n", flt ? "float" : "int", t0.c_str(), t1.c_str());
        static const char* ops[4] = {"p0 && p1", "p0 || p1", "p0 != p1", "p0 == p1"};
        o("    if (!(%s)) discard;\n  }\n", ops[d.alpha_op & 3]);
    }
    o("  vec4 col = vec4(outc) * (1.0 / 255.0);\n");
    if (d.fog_type != GX_FOG_NONE) {
        o("  float f = clamp((v_eyez - u_fog.x) * u_fog.y, 0.0, 1.0);\n");
        // Only the low three bits choose the curve, so types 4 and 12 share one. At f = 0.5 the
        // curves give 1 - 1 / 16 = 0.9375 for 4, 0.75 for 5, 0.0625 for 6 and 0.25 for 7; the
        // remaining types stay linear.
        switch (d.fog_type & 7) {
        case 4: o("  f = 1.0 - exp2(-8.0 * f);\n"); break;
        case 5: o("  f = 1.0 - exp2(-8.0 * f * f);\n"); break;
        case 6: o("  f = exp2(-8.0 * (1.0 - f));\n"); break;
        case 7: o("  f = exp2(-8.0 * (1.0 - f) * (1.0 - f));\n"); break;
        default: break;
        }
        o("  col.rgb = mix(col.rgb, u_fogcol.rgb, f);\n");
    }
    if (d.dst_alpha) {
        o("  o_col = vec4(col.rgb, u_dstalpha);\n  o_blend = col;\n");
    } else {
        o("  o_col = col;\n");
    }
    o("}\n");
    return o.s;
}

} // namespace

ProgramSource generate_program(const ProgramDesc& d) { return {vertex_shader(d), fragment_shader(d)}; }

} // namespace gx
