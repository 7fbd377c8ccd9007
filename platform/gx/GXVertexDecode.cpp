/*
 * Turns raw vertices into packed output in two stages. First, decode_plan compiles the current
 * vertex descriptor and one attribute format into a list of steps, cached per format until the
 * state's vtx_version changes. Then decode_vertices runs those steps for each vertex, taking data
 * from the stream or from the attribute arrays and writing it at the offsets the plan fixed. The
 * plan's input sizes must agree with the stream exactly, since a wrong size shifts everything that
 * follows.
 */
#include "platform/gx/GXVertexDecode.h"

#include "platform/gx/GXState.h"

#include <cstring>

namespace gx {
namespace {

// The version is that of the vertex state the plan was built from. Since 0 could equal a real
// version, plan.valid is what forces the first build.
struct CachedPlan {
    u32 version = 0;
    DecodePlan plan;
};
CachedPlan g_plans[GX_MAX_VTXFMT];

enum : u8 { OP_CONVERT, OP_COPY12, OP_COPY8, OP_COPY4, OP_COLOUR, OP_MTXIDX };

// Elements already in the output's form are copied as they are.
u8 step_op(const DecodePlan::Step& st) {
    // The order of tests matters: matrix indices and colours are settled first, so the scale and
    // type tests below see just positions, normals and texture coordinates.
    if (st.attr == GX_VA_PNMTXIDX) return OP_MTXIDX;
    if (st.attr == GX_VA_CLR0 || st.attr == GX_VA_CLR1)
        return st.clr_fmt == GX_RGBA8 && st.ncomp == 4 ? OP_COPY4 : OP_COLOUR;
    // A plain copy needs the full component count too. A two-component f32 position goes through
    // OP_CONVERT, which supplies the missing z as 0.
    if (st.type == GX_F32 && st.scale == 1.0f) {
        if (st.attr >= GX_VA_TEX0 && st.ncomp == 2) return OP_COPY8;
        if ((st.attr == GX_VA_POS || st.attr == GX_VA_NRM) && st.ncomp == 3) return OP_COPY12;
    }
    return OP_CONVERT;
}

u32 comp_size(u32 type) {
    switch (type) {
    case GX_U8: case GX_S8: return 1;
    case GX_U16: case GX_S16: return 2;
    default: return 4;
    }
}

u32 colour_size(u32 fmt) {
    switch (fmt) {
    case GX_RGB565: case GX_RGBA4: return 2;
    case GX_RGB8: case GX_RGBA6: return 3;
    default: return 4;
    }
}

void build(u32 fmt, DecodePlan& p) {
    const State& s = state();
    p = DecodePlan{};
    u32 out = 0;
    // Reserves bytes in the output vertex and returns where they start. With a position matrix
    // index, position, colour 0 and one texture coordinate, the offsets are 0, 4, 16 and 20, and
    // the stride is 28.
    auto place = [&](u32 bytes) {
        const s32 at = s32(out);
        out += bytes;
        return at;
    };
    for (u32 a = 0; a < GX_VA_MAX_ATTR; ++a) {
        const u8 kind = s.vtx_desc[a];
        if (kind == GX_NONE) continue;
        const VtxAttrFmt& f = s.vat[fmt][a];
        DecodePlan::Step st{};
        st.attr = u8(a);
        st.kind = kind;
        st.keep = 1;
        st.scale = 1.0f;
        if (a <= GX_VA_TEX7MTXIDX) {
            // Matrix indices are always one direct byte.
            st.kind = GX_DIRECT;
            st.type = GX_U8;
            st.ncomp = 1;
            st.elem_size = 1;
            // Texture matrix indices get no output. Their step stays in the plan with keep 0 so
            // that their byte is still consumed from the input.
            if (a == GX_VA_PNMTXIDX) st.out_offset = p.out.pnmtx = place(4);
            else st.keep = 0;
        } else if (a == GX_VA_POS) {
            st.type = f.type;
            st.ncomp = f.cnt == GX_POS_XY ? 2 : 3;
            // Fixed point: frac is the number of fraction bits. With frac 8 the scale is 1/256, so
            // a stored 384 becomes 1.5.
            st.scale = f.type == GX_F32 ? 1.0f : 1.0f / f32(1u << (f.frac & 31));
            st.elem_size = comp_size(f.type) * st.ncomp;
            st.out_offset = p.out.pos = place(12);
        } else if (a == GX_VA_NRM) {
            // Integer normals are taken as signed and ignore frac: the divisor is 64 for bytes and
            // 16384 for shorts, so a byte of 64 gives 1.0.
            st.type = f.type == GX_F32 ? GX_F32 : (comp_size(f.type) == 1 ? GX_S8 : GX_S16);
            // Any count but GX_NRM_XYZ means nine components. All nine count towards the element
            // size, but the decoder outputs just the first three.
            st.ncomp = f.cnt == GX_NRM_XYZ ? 3 : 9;
            st.scale = st.type == GX_F32 ? 1.0f : (st.type == GX_S8 ? 1.0f / 64 : 1.0f / 16384);
            st.elem_size = comp_size(st.type) * st.ncomp;
            st.out_offset = p.out.nrm = place(12);
        } else if (a == GX_VA_CLR0 || a == GX_VA_CLR1) {
            st.clr_fmt = f.type;
            st.ncomp = f.cnt == GX_CLR_RGB ? 3 : 4;
            st.elem_size = colour_size(f.type);
            st.out_offset = p.out.clr[a - GX_VA_CLR0] = place(4);
        } else {
            st.type = f.type;
            st.ncomp = f.cnt == GX_TEX_S ? 1 : 2;
            st.scale = f.type == GX_F32 ? 1.0f : 1.0f / f32(1u << (f.frac & 31));
            st.elem_size = comp_size(f.type) * st.ncomp;
            st.out_offset = p.out.tex[a - GX_VA_TEX0] = place(8);
        }
        // in_size is what one vertex takes up in the stream, so an indexed element adds the size
        // of its index and not of its data.
        switch (st.kind) {
        case GX_DIRECT: p.in_size += st.elem_size; break;
        case GX_INDEX8: p.in_size += 1; break;
        default: p.in_size += 2; break;
        }
        st.op = step_op(st);
        p.steps[p.nsteps++] = st;
    }
    p.out.stride = out;
    p.valid = true;
}

// memcpy is used because elements follow each other without padding, so p may not be aligned for a
// 16-bit or 32-bit load.
inline f32 read_comp(const u8* p, u32 type) {
    switch (type) {
    case GX_U8: return f32(p[0]);
    case GX_S8: return f32(s8(p[0]));
    case GX_U16: { u16 v; std::memcpy(&v, p, 2); return f32(v); }
    case GX_S16: { s16 v; std::memcpy(&v, p, 2); return f32(v); }
    default: { f32 v; std::memcpy(&v, p, 4); return v; }
    }
}

inline void read_colour(const u8* p, u32 fmt, u32 ncomp, u8* o) {
    switch (fmt) {
    case GX_RGB565: {
        u16 v; std::memcpy(&v, p, 2);
        const u32 r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The top bits are repeated in the low ones so that full scale stays full: red 31 becomes
        // 248 | 7 = 255, and 0 stays 0.
        o[0] = u8(r << 3 | r >> 2); o[1] = u8(g << 2 | g >> 4); o[2] = u8(b << 3 | b >> 2); o[3] = 255;
        break;
    }
    case GX_RGB8: case GX_RGBX8: o[0] = p[0]; o[1] = p[1]; o[2] = p[2]; o[3] = 255; break;
    case GX_RGBA4: {
        u16 v; std::memcpy(&v, p, 2);
        // Multiplying by 17 repeats the four bits in both halves of the byte: 15 becomes 255 and 8
        // becomes 136.
        o[0] = u8(((v >> 12) & 15) * 17); o[1] = u8(((v >> 8) & 15) * 17);
        o[2] = u8(((v >> 4) & 15) * 17); o[3] = u8((v & 15) * 17);
        break;
    }
    case GX_RGBA6: {
        // Four 6-bit channels in three bytes, put together by hand with the first byte highest;
        // red is the top six bits.
        const u32 v = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
        auto x = [](u32 c) { return u8(c << 2 | c >> 4); };
        o[0] = x((v >> 18) & 63); o[1] = x((v >> 12) & 63); o[2] = x((v >> 6) & 63); o[3] = x(v & 63);
        break;
    }
    default: o[0] = p[0]; o[1] = p[1]; o[2] = p[2]; o[3] = p[3]; break;
    }
    // A colour declared without alpha is opaque even when its format stores one. This is why
    // step_op keeps three-component GX_RGBA8 off the plain copy.
    if (ncomp == 3) o[3] = 255;
}

} // namespace

// The reference points into the cache, so a later call for the same format may rebuild the plan in
// place after a state change.
const DecodePlan& decode_plan(u32 vtxfmt) {
    CachedPlan& c = g_plans[vtxfmt & 7];
    const u32 v = state().vtx_version;
    if (c.version != v || !c.plan.valid) {
        build(vtxfmt & 7, c.plan);
        c.version = v;
    }
    return c.plan;
}

void decode_vertices(const DecodePlan& plan, const u8* in, u32 count, u8* out, u32 attrs) {
    // Stands in for an element whose array has no base. 36 bytes cover the largest element, a
    // normal of nine f32.
    static const u8 zeros[36] = {};
    const State& s = state();
    for (u32 v = 0; v < count; ++v) {
        for (u32 i = 0; i < plan.nsteps; ++i) {
            const DecodePlan::Step& st = plan.steps[i];
            const u8* src;
            if (st.kind == GX_DIRECT) {
                src = in;
                in += st.elem_size;
            } else {
                u32 idx;
                if (st.kind == GX_INDEX8) {
                    idx = *in++;
                } else {
                    u16 i16; std::memcpy(&i16, in, 2);
                    idx = i16;
                    in += 2;
                }
                const ArrayDesc& ad = s.arrays[st.attr];
                src = ad.base ? ad.base + size_t(idx) * ad.stride : zeros;
            }
            // Tested after the input has been advanced: a dropped or masked element must still use
            // up its bytes, or the next one would be read from the wrong place.
            if (!st.keep || !(attrs & attr_bit(st.attr))) continue;
            u8* o = out + st.out_offset;
            switch (st.op) {
            case OP_COPY12: std::memcpy(o, src, 12); break;
            case OP_COPY8: std::memcpy(o, src, 8); break;
            case OP_COPY4: std::memcpy(o, src, 4); break;
            case OP_COLOUR: read_colour(src, st.clr_fmt, st.ncomp, o); break;
            case OP_MTXIDX: {
                const f32 f = f32(src[0]);
                std::memcpy(o, &f, 4);
                break;
            }
            default: {
                const u32 cs = comp_size(st.type);
                // Components the format lacks stay 0, such as z of an XY position or t of a single
                // texture coordinate.
                f32 c[3] = {0, 0, 0};
                const u32 n = st.ncomp > 3 ? 3 : st.ncomp;
                for (u32 k = 0; k < n; ++k) c[k] = read_comp(src + k * cs, st.type) * st.scale;
                std::memcpy(o, c, st.attr >= GX_VA_TEX0 ? 8 : 12);
                break;
            }
            }
        }
        out += plan.out.stride;
    }
}

} // namespace gx
