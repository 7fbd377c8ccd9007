/*
 * Finds or builds the GL program for the current drawing state and sends it the uniforms that are
 * out of date. A lookup first compares the state version and layout with the last draw, then the
 * description's bytes, and only then searches the map, building on a miss. The caller passes the
 * program it gets to use_program, which binds it and uploads each uniform group whose version
 * moved since that program last received it. The map owns the programs, and the last and bound
 * pointers refer into it, so clearing drops all three together.
 */
#include "platform/gx/GXShaderCache.h"

#include "platform/host/HostGL.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace gx {

struct Program {
    GLuint prog = 0;
    ProgramDesc desc;
    // Version plus one of each uniform group as last sent to this program; 0 means never sent.
    u32 uploaded[U_COUNT] = {};
    GLint u_proj, u_depth, u_pos, u_nrm, u_tg, u_pt, u_amb, u_mat, u_lcol, u_lpos, u_ldir, u_la, u_lk;
    GLint u_reg, u_kcol, u_regf, u_reg8, u_kcolf, u_aref, u_fog, u_fogcol, u_dstalpha;
};

namespace {

// Keyed by the raw bytes of the description. Failed builds are kept too, with prog at 0, so a
// description that does not build is not compiled again on each draw.
std::unordered_map<std::string, std::unique_ptr<Program>> g_programs;
GXShaderCacheStats g_stats = {};
Program* g_last = nullptr;
u32 g_last_version = 0;
// layout_bits uses 12 bits, so this all-ones value matches no real layout.
u32 g_last_layout = ~0u;
Program* g_bound = nullptr;
ProgramDesc g_last_desc;

u32 layout_bits(const OutLayout& l) {
    // Bit 0 is the normal, bits 1 and 2 the colours, bit 3 the matrix index and bits 4 to 11 the
    // texture coordinates. A layout with a normal and the first two coordinates gives 1 + 16 + 32
    // = 49. Presence is enough, as describe_program looks at nothing else in the layout.
    u32 b = (l.nrm >= 0) | (l.clr[0] >= 0) << 1 | (l.clr[1] >= 0) << 2 | (l.pnmtx >= 0) << 3;
    for (int i = 0; i < 8; ++i) b |= u32(l.tex[i] >= 0) << (4 + i);
    return b;
}

GLuint compile(GLenum type, const std::string& src) {
    GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        std::fprintf(stderr, "gx: shader does not compile: %s\n%s\n", log, src.c_str());
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

std::unique_ptr<Program> build(const ProgramDesc& d) {
    const ProgramSource src = generate_program(d);
    GLuint vs = compile(GL_VERTEX_SHADER, src.vs);
    GLuint fs = compile(GL_FRAGMENT_SHADER, src.fs);
    auto p = std::make_unique<Program>();
    p->desc = d;
    if (vs && fs) {
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (ok) {
            p->prog = prog;
        } else {
            char log[2048];
            glGetProgramInfoLog(prog, sizeof log, nullptr, log);
            std::fprintf(stderr, "gx: program does not link: %s\n", log);
            glDeleteProgram(prog);
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    // The locations stay unset on this path, so a Program with prog at 0 must not reach upload;
    // the lookups return null for it.
    if (!p->prog) return p;
    const GLuint g = p->prog;
    p->u_proj = glGetUniformLocation(g, "u_proj");
    p->u_depth = glGetUniformLocation(g, "u_depth");
    p->u_pos = glGetUniformLocation(g, "u_pos");
    p->u_nrm = glGetUniformLocation(g, "u_nrm");
    p->u_tg = glGetUniformLocation(g, "u_tg");
    p->u_pt = glGetUniformLocation(g, "u_pt");
    p->u_amb = glGetUniformLocation(g, "u_amb");
    p->u_mat = glGetUniformLocation(g, "u_mat");
    p->u_lcol = glGetUniformLocation(g, "u_lcol");
    p->u_lpos = glGetUniformLocation(g, "u_lpos");
    p->u_ldir = glGetUniformLocation(g, "u_ldir");
    p->u_la = glGetUniformLocation(g, "u_la");
    p->u_lk = glGetUniformLocation(g, "u_lk");
    p->u_reg = glGetUniformLocation(g, "u_reg");
    p->u_kcol = glGetUniformLocation(g, "u_kcol");
    p->u_regf = glGetUniformLocation(g, "u_regf");
    p->u_reg8 = glGetUniformLocation(g, "u_reg8");
    p->u_kcolf = glGetUniformLocation(g, "u_kcolf");
    p->u_aref = glGetUniformLocation(g, "u_aref");
    p->u_fog = glGetUniformLocation(g, "u_fog");
    p->u_fogcol = glGetUniformLocation(g, "u_fogcol");
    p->u_dstalpha = glGetUniformLocation(g, "u_dstalpha");
    // glUniform1i acts on the current program, so it has to be bound first. Sampler s_map3 is tied
    // to texture unit 3 here, and g_bound is updated to agree with what GL now has bound, or
    // use_program could skip a bind it needs.
    glUseProgram(g);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "s_map" + std::to_string(i);
        const GLint loc = glGetUniformLocation(g, name.c_str());
        if (loc >= 0) glUniform1i(loc, i);
    }
    g_bound = p.get();
    return p;
}

void identity_rows(f32 (*rows)[4]) {
    std::memset(rows, 0, sizeof(f32) * 12);
    rows[0][0] = rows[1][1] = rows[2][2] = 1.0f;
}

void upload(Program* p, const State& s, UniformGroup g) {
    // Writes to the bound program, so p must already be current. The array lengths here must match
    // those the generator declares. A uniform the linker dropped has location -1, which GL
    // ignores.
    switch (g) {
    case U_PROJ:
        glUniform4fv(p->u_proj, 4, &s.proj[0][0]);
        glUniform2f(p->u_depth, s.viewport[4], s.viewport[5]);
        break;
    case U_POSMTX:
        // With a matrix index per vertex all ten matrices go up as 30 rows; otherwise just the
        // current one goes, in rows 0 to 2.
        if (p->desc.has_pnmtx) {
            glUniform4fv(p->u_pos, 30, &s.xf[0][0]);
            f32 n[30][4] = {};
            for (int m = 0; m < 10; ++m)
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) n[m * 3 + r][c] = s.nrm_mtx[m][r][c];
            glUniform4fv(p->u_nrm, 30, &n[0][0]);
        } else {
            // cur_pnmtx is a row number: 6 means position rows 6 to 8 and normal matrix 6 / 3 = 2.
            // Past 27 three rows would run beyond the 30, so matrix 0 is used.
            const u32 id = s.cur_pnmtx > 27 ? 0 : s.cur_pnmtx;
            glUniform4fv(p->u_pos, 3, &s.xf[id][0]);
            f32 n[3][4] = {};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) n[r][c] = s.nrm_mtx[id / 3][r][c];
            glUniform4fv(p->u_nrm, 3, &n[0][0]);
        }
        break;
    case U_TEXGEN: {
        const int n = p->desc.num_texgens;
        if (!n) break;
        f32 tg[24][4], pt[24][4];
        for (int i = 0; i < n; ++i) {
            const TexGen& t = s.texgen[i];
            // A matrix starts at a row, and 61 is the highest start that stays within rows 0 to
            // 63. Higher ids, and the identity id, get unit rows, so the shader can multiply
            // without a special case.
            if (t.mtx <= 61 && t.mtx != GX_IDENTITY) std::memcpy(tg[i * 3], s.xf[t.mtx], sizeof(f32) * 12);
            else identity_rows(&tg[i * 3]);
            if (t.pt_mtx >= 64 && t.pt_mtx <= 125 && t.pt_mtx != GX_PTIDENTITY)
                std::memcpy(pt[i * 3], s.post[t.pt_mtx - 64], sizeof(f32) * 12);
            else identity_rows(&pt[i * 3]);
        }
        glUniform4fv(p->u_tg, n * 3, &tg[0][0]);
        glUniform4fv(p->u_pt, n * 3, &pt[0][0]);
        break;
    }
    case U_CHAN: {
        f32 amb[2][4], mat[2][4];
        for (int c = 0; c < 2; ++c) {
            const GXColor a = s.amb[c], m = s.mat[c];
            amb[c][0] = a.r / 255.0f; amb[c][1] = a.g / 255.0f; amb[c][2] = a.b / 255.0f; amb[c][3] = a.a / 255.0f;
            mat[c][0] = m.r / 255.0f; mat[c][1] = m.g / 255.0f; mat[c][2] = m.b / 255.0f; mat[c][3] = m.a / 255.0f;
        }
        glUniform4fv(p->u_amb, 2, &amb[0][0]);
        glUniform4fv(p->u_mat, 2, &mat[0][0]);
        break;
    }
    case U_LIGHTS: {
        f32 col[8][4], pos[8][4] = {}, dir[8][4] = {}, la[8][4] = {}, lk[8][4] = {};
        for (int i = 0; i < 8; ++i) {
            const GXLightObj& l = s.lights[i];
            std::memcpy(col[i], l.color, 16);
            std::memcpy(pos[i], l.pos, 12);
            std::memcpy(dir[i], l.dir, 12);
            std::memcpy(la[i], l.a, 12);
            std::memcpy(lk[i], l.k, 12);
        }
        glUniform4fv(p->u_lcol, 8, &col[0][0]);
        glUniform4fv(p->u_lpos, 8, &pos[0][0]);
        glUniform4fv(p->u_ldir, 8, &dir[0][0]);
        glUniform4fv(p->u_la, 8, &la[0][0]);
        glUniform4fv(p->u_lk, 8, &lk[0][0]);
        break;
    }
    case U_TEV: {
        GLint reg[16], k[16];
        for (int i = 0; i < 4; ++i) {
            reg[i * 4] = s.tev_reg[i].r; reg[i * 4 + 1] = s.tev_reg[i].g;
            reg[i * 4 + 2] = s.tev_reg[i].b; reg[i * 4 + 3] = s.tev_reg[i].a;
            k[i * 4] = s.kcolor[i].r; k[i * 4 + 1] = s.kcolor[i].g;
            k[i * 4 + 2] = s.kcolor[i].b; k[i * 4 + 3] = s.kcolor[i].a;
        }
        if (p->u_reg >= 0) glUniform4iv(p->u_reg, 4, reg);
        if (p->u_kcol >= 0) glUniform4iv(p->u_kcol, 4, k);
        // The float shader needs the registers in two forms, the signed value and its low 8 bits:
        // a register at -1 gives -1.0 and 255.0.
        if (p->u_regf >= 0 || p->u_reg8 >= 0 || p->u_kcolf >= 0) {
            f32 regf[16], reg8[16], kf[16];
            for (int i = 0; i < 16; ++i) {
                regf[i] = f32(reg[i]);
                reg8[i] = f32(reg[i] & 255);
                kf[i] = f32(k[i]);
            }
            glUniform4fv(p->u_regf, 4, regf);
            glUniform4fv(p->u_reg8, 4, reg8);
            glUniform4fv(p->u_kcolf, 4, kf);
        }
        break;
    }
    case U_ALPHA:
        glUniform2i(p->u_aref, s.alpha_ref0, s.alpha_ref1);
        glUniform1f(p->u_dstalpha, s.dst_alpha / 255.0f);
        break;
    case U_FOG: {
        // The shader multiplies by the reciprocal: start 100 and end 300 send 0.005, so distance
        // 150 gives 0.25. Equal ends send 0 instead of dividing by zero.
        const f32 range = s.fog_end - s.fog_start;
        glUniform4f(p->u_fog, s.fog_start, range != 0.0f ? 1.0f / range : 0.0f, 0, 0);
        glUniform4f(p->u_fogcol, s.fog_color.r / 255.0f, s.fog_color.g / 255.0f,
                    s.fog_color.b / 255.0f, s.fog_color.a / 255.0f);
        break;
    }
    default: break;
    }
}

} // namespace

Program* program_for(const State& s, const OutLayout& layout) {
    const u32 bits = layout_bits(layout);
    if (g_last && g_last_version == s.program_version && g_last_layout == bits) {
        ++g_stats.hits;
        return g_last->prog ? g_last : nullptr;
    }
    ProgramDesc d;
    describe_program(s, layout, &d);
    // State calls that rewrite equal values still end up here: compare before hashing.
    if (g_last && std::memcmp(&d, &g_last_desc, sizeof d) == 0) {
        ++g_stats.hits;
        g_last_version = s.program_version;
        g_last_layout = bits;
        return g_last->prog ? g_last : nullptr;
    }
    std::string key(reinterpret_cast<const char*>(&d), sizeof d);
    auto it = g_programs.find(key);
    Program* p;
    if (it != g_programs.end()) {
        ++g_stats.hits;
        p = it->second.get();
    } else {
        ++g_stats.misses;
        auto made = build(d);
        if (!made->prog) ++g_stats.failures;
        p = made.get();
        g_programs.emplace(std::move(key), std::move(made));
        g_stats.programs = u32(g_programs.size());
    }
    g_last = p;
    g_last_desc = d;
    g_last_version = s.program_version;
    g_last_layout = bits;
    return p->prog ? p : nullptr;
}

// Leaves g_last alone, so a depth pass between two ordinary draws does not cost the next one its
// shortcut. The flag is set before the key is made, which gives this variant its own entry in the
// map.
Program* depth_program_for(const State& s, const OutLayout& layout) {
    ProgramDesc d;
    describe_program(s, layout, &d);
    d.no_alpha_test = 1;
    std::string key(reinterpret_cast<const char*>(&d), sizeof d);
    auto it = g_programs.find(key);
    if (it == g_programs.end()) {
        ++g_stats.misses;
        auto made = build(d);
        if (!made->prog) ++g_stats.failures;
        it = g_programs.emplace(std::move(key), std::move(made)).first;
        g_stats.programs = u32(g_programs.size());
    } else {
        ++g_stats.hits;
    }
    return it->second->prog ? it->second.get() : nullptr;
}

void use_program(Program* p, const State& s) {
    if (g_bound != p) {
        glUseProgram(p->prog);
        g_bound = p;
    }
    for (int g = 0; g < U_COUNT; ++g) {
        // Versions start at 0 and a fresh program has uploaded nothing: force the first upload.
        const u32 want = s.uniform_version[g] + 1;
        // Each program remembers its own versions: if the fog group goes from 4 to 6 while another
        // program is in use, this one holds 5, wants 7 and uploads.
        if (p->uploaded[g] != want) {
            upload(p, s, UniformGroup(g));
            p->uploaded[g] = want;
        }
    }
}

void shader_cache_clear() {
    for (auto& [k, p] : g_programs)
        if (p->prog) glDeleteProgram(p->prog);
    g_programs.clear();
    // The shortcut and the bind check would otherwise compare against freed programs.
    g_last = nullptr;
    g_bound = nullptr;
    g_last_layout = ~0u;
    g_stats.programs = 0;
}

} // namespace gx

GXShaderCacheStats gx_shader_cache_stats() { return gx::g_stats; }
void gx_shader_cache_reset_stats() {
    // The count describes what the map holds now, so it survives a reset of the counters.
    const u32 n = gx::g_stats.programs;
    gx::g_stats = {};
    gx::g_stats.programs = n;
}
