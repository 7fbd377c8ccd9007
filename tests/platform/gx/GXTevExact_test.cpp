// The combiner against a CPU model of the hardware's arithmetic, exactly, over random stage set-ups
// fed by random textures: every pixel of a 64 x 64 quad is one set of inputs.
#include "GXTestUtil.h"

#include "platform/gx/GXShaderGen.h"

#include <random>
#include <sstream>

using namespace gxtest;

namespace {

// kSide is the side of both the textures and the quad, so one texel falls on one pixel.
constexpr int kSide = 64, kX = 10, kY = 10;

// Raw GX enum values kept as ints, so random_config can draw them from ranges and render can cast
// them. The four inputs are a, b, c and d in the order GXSetTevColorIn takes them.
struct StageCfg {
    int cin[4], ain[4];
    int cop, cbias, cscale, cclamp, cout;
    int aop, abias, ascale, aclamp, aout;
    int kcsel, kasel;
};

struct Config {
    // Signed, -1024 to 1023, unlike the konst and raster values, which are bytes.
    int reg[4][4]; // PREV, REG0..2 as set before drawing
    int kcol[4][4];
    int ras[4];
    std::vector<StageCfg> stages;
};

struct Px {
    int v[4];
};

// --- The model ---

int clampi(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The combiner's fixed konst fractions of 255.
int konst_frac(int sel) {
    // Eighths of 255 from 8/8 down to 1/8, rounded: 5/8 is 159.4, stored as 159. sel must be 0 to
    // 7.
    static const int t[8] = {255, 223, 191, 159, 128, 96, 64, 32};
    return t[sel];
}

// One lerp stage for one channel: d plus or minus the mix of a and b by c, with bias and scale. a,
// b and c lose everything above their low 8 bits, while d keeps its sign and full range.
int lerp_op(int a, int b, int c, int d, int op, int bias, int scale, bool clamp) {
    a &= 255;
    b &= 255;
    c &= 255;
    // Stretches 0..255 to 0..256, so c = 255 yields exactly b. c = 127 stays 127, c = 128 becomes
    // 129.
    const int cp = c + (c >> 7);
    const int x = a * (256 - cp) + b * cp;
    const int s = scale == GX_CS_SCALE_2 ? 1 : scale == GX_CS_SCALE_4 ? 2 : 0;
    // The rounding term differs by one for subtraction, which decides exact halves: x = 128 rounds
    // to 1 when added but to 0 when subtracted. Halving adds none.
    const int r = scale == GX_CS_DIVIDE_2 ? 0 : op == GX_TEV_SUB ? 127 : 128;
    // Scaling before the shift keeps low bits that scaling afterwards would lose. With a = 0, b =
    // 255, c = 128, x is 32895: unscaled l is 128, but at scale 4 it is 514, not 512.
    const int l = ((x << s) + r) >> 8;
    const int bv = bias == GX_TB_ADDHALF ? 128 : bias == GX_TB_SUBHALF ? -128 : 0;
    // The bias joins d before scaling, so it is scaled as well.
    int v = (d + bv) * (1 << s) + (op == GX_TEV_SUB ? -l : l);
    // Halves the finished sum, rounding towards minus infinity: 15 gives 7, -3 gives -2.
    if (scale == GX_CS_DIVIDE_2) v >>= 1;
    return clamp ? clampi(v, 0, 255) : clampi(v, -1024, 1023);
}

// Evaluates the stages in order for each pixel, carrying results in four registers as the combiner
// does. Needs at least one stage and one texture; stage i reads texture i modulo their number,
// matching the map render assigns.
std::vector<Px> model(const Config& c, const std::vector<std::vector<Px>>& tex) {
    std::vector<Px> out(kSide * kSide);
    for (int p = 0; p < kSide * kSide; ++p) {
        int reg[4][4];
        // Registers start afresh for each pixel, so no result leaks into the next.
        std::memcpy(reg, c.reg, sizeof reg);
        const StageCfg* last = nullptr;
        for (size_t si = 0; si < c.stages.size(); ++si) {
            const StageCfg& st = c.stages[si];
            const Px& t = tex[si % tex.size()][p];
            int konst[4];
            for (int k = 0; k < 3; ++k) {
                // Below 8 is a fixed fraction, 12 to 15 a whole konst colour, and from 16 on one
                // channel spread over all three: 22 is register 22 & 3 = 2, channel (22 - 16) >> 2
                // = 1, its green. 8 to 11 would index below the array, so random_config leaves
                // them out.
                if (st.kcsel < 8)
                    konst[k] = konst_frac(st.kcsel);
                else if (st.kcsel < 16)
                    konst[k] = c.kcol[st.kcsel - 12][k];
                else
                    konst[k] = c.kcol[st.kcsel & 3][(st.kcsel - 16) >> 2];
            }
            // Same coding for alpha but without the whole-colour group, so 8 to 15 must not occur.
            konst[3] =
                st.kasel < 8 ? konst_frac(st.kasel) : c.kcol[st.kasel & 3][(st.kasel - 16) >> 2];
            auto carg = [&](int a, int k) {
                // Codes 0 to 7 are register pairs, the even one colour and the odd one alpha
                // repeated in each channel: 5 is the alpha of register 2.
                if (a < 8) return reg[a >> 1][(a & 1) ? 3 : k];
                switch (a) {
                case GX_CC_TEXC:
                    return t.v[k];
                case GX_CC_TEXA:
                    return t.v[3];
                case GX_CC_RASC:
                    return c.ras[k];
                case GX_CC_RASA:
                    return c.ras[3];
                case GX_CC_ONE:
                    return 255;
                case GX_CC_HALF:
                    return 128;
                case GX_CC_KONST:
                    return konst[k];
                default:
                    return 0;
                }
            };
            auto aarg = [&](int a) {
                if (a < 4) return reg[a][3];
                switch (a) {
                case GX_CA_TEXA:
                    return t.v[3];
                case GX_CA_RASA:
                    return c.ras[3];
                case GX_CA_KONST:
                    return konst[3];
                default:
                    return 0;
                }
            };
            int rc[3], ra;
            const int a8[3] = {carg(st.cin[0], 0) & 255, carg(st.cin[0], 1) & 255,
                               carg(st.cin[0], 2) & 255};
            const int b8[3] = {carg(st.cin[1], 0) & 255, carg(st.cin[1], 1) & 255,
                               carg(st.cin[1], 2) & 255};
            // Red is the lowest byte and blue the highest, so in a multi-channel compare the
            // higher channel decides first: with mask 0xFFFF, green outweighs red.
            const int pa = a8[0] | a8[1] << 8 | a8[2] << 16, pb = b8[0] | b8[1] << 8 | b8[2] << 16;
            // Compare of the packed red, green-red or blue-green-red values.
            auto packed = [&](int op, int mask) {
                // In the GX op codes the greater-than compares are even and the equality ones odd.
                const bool gt = !(op & 1);
                return gt ? (pa & mask) > (pb & mask) : (pa & mask) == (pb & mask);
            };
            for (int k = 0; k < 3; ++k) {
                // A compare stage adds c to d or leaves d as it is. d is not masked, so it can be
                // negative.
                const int d = carg(st.cin[3], k), cc = carg(st.cin[2], k) & 255;
                int v;
                switch (st.cop) {
                case GX_TEV_ADD:
                case GX_TEV_SUB:
                    rc[k] = lerp_op(carg(st.cin[0], k), carg(st.cin[1], k), carg(st.cin[2], k), d,
                                    st.cop, st.cbias, st.cscale, st.cclamp);
                    // lerp_op has already clamped, so the shared clamp below is skipped.
                    continue;
                case GX_TEV_COMP_R8_GT:
                case GX_TEV_COMP_R8_EQ:
                    v = d + (packed(st.cop, 0xFF) ? cc : 0);
                    break;
                case GX_TEV_COMP_GR16_GT:
                case GX_TEV_COMP_GR16_EQ:
                    v = d + (packed(st.cop, 0xFFFF) ? cc : 0);
                    break;
                case GX_TEV_COMP_BGR24_GT:
                case GX_TEV_COMP_BGR24_EQ:
                    v = d + (packed(st.cop, 0xFFFFFF) ? cc : 0);
                    break;
                case GX_TEV_COMP_RGB8_GT:
                    // The last pair of colour compares decides each channel separately, whereas
                    // the packed ones give one verdict for all three.
                    v = d + (a8[k] > b8[k] ? cc : 0);
                    break;
                default:
                    v = d + (a8[k] == b8[k] ? cc : 0);
                    break;
                }
                rc[k] = st.cclamp ? clampi(v, 0, 255) : clampi(v, -1024, 1023);
            }
            {
                // Alpha's packed compares still test the colour inputs a and b; just c and d come
                // from the alpha inputs. The last pair compares alpha with alpha, in place of the
                // per-channel colour compare.
                const int d = aarg(st.ain[3]), ac = aarg(st.ain[2]) & 255;
                const int aa = aarg(st.ain[0]) & 255, ab = aarg(st.ain[1]) & 255;
                int v;
                switch (st.aop) {
                case GX_TEV_ADD:
                case GX_TEV_SUB:
                    v = lerp_op(aarg(st.ain[0]), aarg(st.ain[1]), aarg(st.ain[2]), d, st.aop,
                                st.abias, st.ascale, st.aclamp);
                    break;
                case GX_TEV_COMP_R8_GT:
                case GX_TEV_COMP_R8_EQ:
                    v = d + (packed(st.aop, 0xFF) ? ac : 0);
                    break;
                case GX_TEV_COMP_GR16_GT:
                case GX_TEV_COMP_GR16_EQ:
                    v = d + (packed(st.aop, 0xFFFF) ? ac : 0);
                    break;
                case GX_TEV_COMP_BGR24_GT:
                case GX_TEV_COMP_BGR24_EQ:
                    v = d + (packed(st.aop, 0xFFFFFF) ? ac : 0);
                    break;
                case GX_TEV_COMP_A8_GT:
                    v = d + (aa > ab ? ac : 0);
                    break;
                default:
                    v = d + (aa == ab ? ac : 0);
                    break;
                }
                // Changes nothing for a lerp, whose result is already within the same bounds.
                ra = st.aclamp ? clampi(v, 0, 255) : clampi(v, -1024, 1023);
            }
            for (int k = 0; k < 3; ++k)
                reg[st.cout][k] = rc[k];
            // Registers are written once both halves are done, since colour and alpha both read
            // the values from before the stage. Storing the colour earlier could change what a
            // later read sees.
            reg[st.aout][3] = ra;
            // The pixel comes from the registers the last stage wrote, which need not be PREV and
            // may differ between colour and alpha.
            last = &st;
        }
        // The frame keeps the low 8 bits of an unclamped last result.
        for (int k = 0; k < 3; ++k)
            out[p].v[k] = reg[last->cout][k] & 255;
        // An unclamped -1 becomes 255 and 300 becomes 44.
        out[p].v[3] = reg[last->aout][3] & 255;
    }
    return out;
}

// --- Random set-ups ---

Config random_config(std::mt19937& rng, bool lerp_only) {
    // Each value is drawn from the shared generator, so adding, removing or reordering a draw
    // changes every set-up that follows for the same seed.
    auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Config c{};
    // About one value in four comes from the full signed range; the rest are ordinary bytes.
    for (auto& r : c.reg)
        for (int& v : r)
            v = u(0, 3) == 0 ? u(-1024, 1023) : u(0, 255);
    for (auto& k : c.kcol)
        for (int& v : k)
            v = u(0, 255);
    for (int& v : c.ras)
        v = u(0, 255);
    const int n = u(1, 4);
    for (int i = 0; i < n; ++i) {
        StageCfg s{};
        for (int& a : s.cin)
            a = u(0, 15);
        for (int& a : s.ain)
            a = u(0, 7);
        auto op = [&]() {
            // Lerp only, or about one compare in three: u(0, 2) is nonzero two times out of three.
            // 0 and 1 are add and subtract, 8 to 15 the compares.
            if (lerp_only || u(0, 2)) return u(0, 1);
            return u(8, 15);
        };
        s.cop = op();
        s.aop = op();
        // The model's compares use no bias or scale, so these stay 0 for them.
        s.cbias = s.cop <= 1 ? u(0, 2) : 0;
        s.abias = s.aop <= 1 ? u(0, 2) : 0;
        s.cscale = s.cop <= 1 ? u(0, 3) : 0;
        s.ascale = s.aop <= 1 ? u(0, 3) : 0;
        s.cclamp = u(0, 1);
        s.aclamp = u(0, 1);
        s.cout = u(0, 3);
        s.aout = u(0, 3);
        const int kc = u(0, 2);
        // Draws from the three groups the model can decode, skipping 8 to 11; the alpha selector
        // below skips 8 to 15.
        s.kcsel = kc == 0 ? u(0, 7) : kc == 1 ? u(12, 15) : u(16, 31);
        s.kasel = u(0, 1) ? u(0, 7) : u(16, 31);
        c.stages.push_back(s);
    }
    return c;
}

// Prints the stages as raw enum numbers. Register, konst and raster values are left out; running
// the same seed again brings them back.
std::string describe(const Config& c) {
    std::ostringstream o;
    for (const StageCfg& s : c.stages)
        o << "[c " << s.cin[0] << "," << s.cin[1] << "," << s.cin[2] << "," << s.cin[3] << " op"
          << s.cop << " b" << s.cbias << " s" << s.cscale << " cl" << s.cclamp << " ->" << s.cout
          << " | a " << s.ain[0] << "," << s.ain[1] << "," << s.ain[2] << "," << s.ain[3] << " op"
          << s.aop << " b" << s.abias << " s" << s.ascale << " cl" << s.aclamp << " ->" << s.aout
          << " k" << s.kcsel << "/" << s.kasel << "] ";
    return o.str();
}

// Four random textures held twice: texels in GX layout for drawing and values as r, g, b, a for
// the model. The texture objects point into texels, so this struct has to outlive the draws and
// should not be copied.
struct Textures {
    std::vector<std::vector<u8>> texels;
    std::vector<std::vector<Px>> values;
    GXTexObj obj[4];
    explicit Textures(std::mt19937& rng) {
        for (int t = 0; t < 4; ++t) {
            // After the random fill, 16 texels at steps of 97 (0, 97, up to 1455) are overwritten
            // with 128, 255 or 127. The positions are the same in all four textures, so such a
            // pixel meets edge values in every stage.
            std::vector<Px> v(kSide * kSide);
            for (Px& p : v)
                for (int& x : p.v)
                    x = int(rng() & 255);
            // Edge values where the arithmetic turns.
            for (int i = 0; i < 16; ++i)
                for (int& x : v[i * 97 % (kSide * kSide)].v)
                    x = (i & 1) ? 128 : (i & 2) ? 255 : 127;
            texels.push_back(encode_tiled(GX_TF_RGBA8, kSide, kSide, [&](u32 x, u32 y) {
                const Px& p = v[y * kSide + x];
                return u32(p.v[3]) << 24 | u32(p.v[0]) << 16 | u32(p.v[1]) << 8 | u32(p.v[2]);
            }));
            // The move empties v, so it has to follow the encoding, which reads v.
            values.push_back(std::move(v));
        }
        for (int t = 0; t < 4; ++t) {
            GXInitTexObj(&obj[t], texels[t].data(), kSide, kSide, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP,
                         GX_FALSE);
            // Nearest filtering without mipmaps delivers each texel unmixed; blended texels would
            // not match the model's inputs.
            GXInitTexObjLOD(&obj[t], GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        }
    }
};

// Draws the set-up through GX and returns its pixels row by row, the order in which the model's
// are stored. The result is empty if the frame cannot be read.
std::vector<Px> render(const Config& c, Textures& t) {
    setup_2d();
    // Needs the S10 call: an 8-bit colour could not hold the negative or large start values.
    for (int r = 0; r < 4; ++r)
        GXSetTevColorS10(GXTevRegID(r), GXColorS10{s16(c.reg[r][0]), s16(c.reg[r][1]),
                                                   s16(c.reg[r][2]), s16(c.reg[r][3])});
    for (int k = 0; k < 4; ++k)
        GXSetTevKColor(GXTevKColorID(k), GXColor{u8(c.kcol[k][0]), u8(c.kcol[k][1]),
                                                 u8(c.kcol[k][2]), u8(c.kcol[k][3])});
    for (int m = 0; m < 4; ++m)
        GXLoadTexObj(&t.obj[m], GXTexMapID(m));
    GXSetNumTevStages(u8(c.stages.size()));
    for (size_t i = 0; i < c.stages.size(); ++i) {
        const StageCfg& s = c.stages[i];
        const GXTevStageID id = GXTevStageID(i);
        GXSetTevOrder(id, GX_TEXCOORD0, GXTexMapID(i % 4), GX_COLOR0A0);
        GXSetTevColorIn(id, GXTevColorArg(s.cin[0]), GXTevColorArg(s.cin[1]),
                        GXTevColorArg(s.cin[2]), GXTevColorArg(s.cin[3]));
        GXSetTevAlphaIn(id, GXTevAlphaArg(s.ain[0]), GXTevAlphaArg(s.ain[1]),
                        GXTevAlphaArg(s.ain[2]), GXTevAlphaArg(s.ain[3]));
        GXSetTevColorOp(id, GXTevOp(s.cop), GXTevBias(s.cbias), GXTevScale(s.cscale),
                        GXBool(s.cclamp), GXTevRegID(s.cout));
        GXSetTevAlphaOp(id, GXTevOp(s.aop), GXTevBias(s.abias), GXTevScale(s.ascale),
                        GXBool(s.aclamp), GXTevRegID(s.aout));
        GXSetTevKColorSel(id, GXTevKColorSel(s.kcsel));
        GXSetTevKAlphaSel(id, GXTevKAlphaSel(s.kasel));
    }
    // Raster values are constant over the quad because all four corners carry the same colour.
    textured_quad(kX, kY, kX + kSide, kY + kSide,
                  GXColor{u8(c.ras[0]), u8(c.ras[1]), u8(c.ras[2]), u8(c.ras[3])});
    std::vector<u8> px;
    std::vector<Px> out;
    if (!gx_read_efb_rgba(kX, kY, kSide, kSide, &px)) return out;
    out.resize(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        for (int k = 0; k < 4; ++k)
            out[i].v[k] = px[i * 4 + k];
    return out;
}

::testing::AssertionResult same(const std::vector<Px>& got, const std::vector<Px>& want,
                                const Config& c) {
    // An empty result from render ends here, before any pixel is indexed.
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "no frame";
    int bad = 0;
    std::ostringstream o;
    // bad++ runs for each differing pixel, so the count is complete while just the first three are
    // printed.
    for (size_t i = 0; i < got.size(); ++i)
        if (std::memcmp(got[i].v, want[i].v, sizeof got[i].v) != 0 && bad++ < 3)
            o << " pixel " << i << " got (" << got[i].v[0] << "," << got[i].v[1] << ","
              << got[i].v[2] << "," << got[i].v[3] << ") want (" << want[i].v[0] << ","
              << want[i].v[1] << "," << want[i].v[2] << "," << want[i].v[3] << ");";
    if (!bad) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << bad << " pixels differ:" << o.str() << "\n  " << describe(c);
}

// Holds the integer path for a scope and releases it on any way out. The destructor switches it
// off instead of restoring an earlier setting, so these must not be nested.
struct ForceInteger {
    explicit ForceInteger(bool on) { gx::shader_gen_force_integer_tev(on); }
    ~ForceInteger() { gx::shader_gen_force_integer_tev(false); }
};

} // namespace

TEST(GXTevExact, IntegerPathMatchesTheHardwareModel) {
    ASSERT_TRUE(ensure_video());
    std::mt19937 rng(1234);
    // Takes its random values before the set-ups do, so the texture contents and the 40
    // configurations both follow from the seed.
    Textures tex(rng);
    ForceInteger force(true);
    for (int i = 0; i < 40; ++i) {
        const Config c = random_config(rng, false);
        EXPECT_TRUE(same(render(c, tex), model(c, tex.values), c)) << "set-up " << i;
    }
}

TEST(GXTevExact, FloatPathGivesTheIntegerPathsResults) {
    ASSERT_TRUE(ensure_video());
    std::mt19937 rng(99);
    Textures tex(rng);
    for (int i = 0; i < 40; ++i) {
        // Lerp stages only, because a compare would send the shader to the integer path and the
        // float path would go untested.
        const Config c = random_config(rng, true);
        const std::vector<Px> want = model(c, tex.values);
        std::vector<Px> flt, integer;
        // Drawn with nothing forced; the next block forces the integer path for its own draw
        // alone. Checking both against the model shows which path is off when they disagree.
        flt = render(c, tex);
        {
            ForceInteger force(true);
            integer = render(c, tex);
        }
        EXPECT_TRUE(same(flt, want, c)) << "float path, set-up " << i;
        EXPECT_TRUE(same(integer, want, c)) << "integer path, set-up " << i;
    }
}

// Looks at the generated shader text without drawing: "lerp3" appears in the integer form and is
// absent from the float one.
TEST(GXTevExact, LerpStagesTakeTheFloatPathComparesTheIntegerOne) {
    gx::ProgramDesc d{};
    d.num_stages = 1;
    d.stage[0].texmap = 0xFF;
    d.stage[0].cop = GX_TEV_SUB;
    d.stage[0].cscale = GX_CS_SCALE_4;
    EXPECT_EQ(gx::generate_program(d).fs.find("lerp3"), std::string::npos);
    d.tev_int = 1;
    EXPECT_NE(gx::generate_program(d).fs.find("lerp3"), std::string::npos);
    // Cleared first, so that the alpha compare alone must bring the integer form back while the
    // colour stage is still a lerp.
    d.tev_int = 0;
    d.stage[0].aop = GX_TEV_COMP_A8_GT;
    EXPECT_NE(gx::generate_program(d).fs.find("lerp3"), std::string::npos);
}
