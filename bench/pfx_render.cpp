// The particle back end: one 640 x 480 frame of 2,000 particles in 8 effects of 250 (camera-facing
// quads with per-particle colour, size and rotation, flip-book cells by age, blended over a
// texture) drawn and finished, against plain GL building the same quads on the CPU each frame
// and drawing them from a streamed buffer, one draw per effect. budget_fraction is the share of
// the 16.7 ms frame; x_baseline the ratio of the two sides timed in turns.
#include "GLBaseline.h"
#include "support/kit_scene.h"
#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "platform/gx/GX.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwTexture.h"
#include "render/pfx2d.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kEffects = 8;
constexpr int kPerEffect = 250;

// The instance's particle pointers are laid out inside memory, so the two live together and memory
// must not be resized after the layout.
struct Effect {
    pfx_instance inst;
    std::vector<u8> memory;
};

struct Scene {
    RwCamera* camera;
    RwRaster* raster;
    RwRaster* zbuf;
    RwTexture* texture;
    // Held by pointer so that each instance keeps its address while the vector grows.
    std::vector<std::unique_ptr<Effect>> effects;

    Scene() {
        if (!host::video_open({.headless = true})) std::abort();
        RwEngineInit(nullptr, 0, 0x200000);
        RwEngineOpen(nullptr);
        RwEngineStart();
        raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
        zbuf = RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER);
        camera = RwCameraCreate();
        benchkit::aim_camera(camera, raster, 10);
        RwCameraSetZRaster(camera, zbuf);
        RwRaster* tr = RwRasterCreate(64, 64, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwImage* im = RwImageCreate(64, 64, 32);
        RwImageAllocatePixels(im);
        for (int i = 0; i < 64 * 64; ++i) {
            // A fixed pattern, which Baseline repeats byte for byte. Alpha runs from 128 to 255,
            // so every texel shows and nearly all of them need real blending.
            u8* p = im->cpPixels + i * 4;
            p[0] = u8(i * 7), p[1] = u8(i * 13), p[2] = u8(i / 16), p[3] = u8(128 + (i & 127));
        }
        RwRasterSetFromImage(tr, im);
        RwImageDestroy(im);
        texture = RwTextureCreate(tr);
        for (int e = 0; e < kEffects; ++e) {
            auto fx = std::make_unique<Effect>();
            pfx_instance& in = fx->inst;
            pfxvm_init(&in);
            // The masks and the capacity come before pfx_particle_memory_size, which is given
            // nothing but the instance to work the size out from.
            in.render_mask = 0x272;
            in.prop_mask = PFXPM_AGE;
            in.capacity = kPerEffect;
            fx->memory.assign(pfx_particle_memory_size(&in), 0);
            pfx_particle_memory_layout(&in, fx->memory.data());
            // Sizes are written per particle below, so the global size flag is cleared.
            in.iflags &= ~PFXI_GLOBAL_SIZE;
            in.iflags |= PFXI_TEXTURE;
            in.texture = texture;
            mat_set_identity(in.camera_matrix);
            // Ten units along z, the same distance as aim_camera is given above and camera_mvp in
            // Baseline::frame.
            in.camera_matrix[3][2] = -10;
            pfx_texture_animate(&in, 64, 16, 16, 16, 4.0f);
            for (int i = 0; i < kPerEffect; ++i) {
                // k numbers the particles across all effects, 0 to 1999, in rows of 50, so each
                // effect fills five rows. Particle 0 of effect 1 has k = 250 and lands at x = -4,
                // y = 5 * 0.12 - 3 = -2.4, z = 0.1. Sizes start at 0.2, more than the 0.16 and
                // 0.12 spacing, so neighbours overlap and blend.
                const int k = e * kPerEffect + i;
                f32* p = pfx_f32_at(in.frames[0].position, in.frames[0].stride, i);
                p[0] = f32(k % 50) * 0.16f - 4.0f;
                p[1] = f32(k / 50) * 0.12f - 3.0f;
                p[2] = f32(e) * 0.1f;
                *pfx_f32_at(in.frames[0].size, in.frames[0].stride, i) = 0.2f + 0.001f * f32(i);
                *pfx_f32_at(in.frames[0].rotation, in.frames[0].stride, i) = 0.01f * f32(k);
                pfx_native_set_rgba(
                    reinterpret_cast<u32*>(in.frames[0].color + i * in.frames[0].stride),
                    f32(k % 256), 200, 255 - f32(k % 256), 200);
                *pfx_f32_at(in.prop_ptr[PFXPP_AGE - PFXPP_VELOCITY], in.prop_stride, i) =
                    f32(i % 64);
            }
            // No spawn or update program runs in this bench, so the counts are set by hand to
            // match the 250 particles just written, and every frame draws the same particles.
            in.live_count = kPerEffect;
            in.frames[0].count = kPerEffect;
            effects.push_back(std::move(fx));
        }
    }
};

Scene& scene() {
    // Built on the first call and shared by both benchmarks, so the video and the engine are
    // started only once.
    static Scene s;
    return s;
}

void pfx_frame() {
    Scene& s = scene();
    benchkit::camera_frame(s.camera, [&] {
        for (auto& fx : s.effects)
            particle_render(&fx->inst, 0, &fx->inst.frames[0], 0);
    });
}

// The same quads built on the CPU each frame (rotation, size, cell by age) and streamed to one
// buffer, drawn with blending over the same kind of texture, one draw per effect.
struct Baseline {
    glbase::Target target;
    GLuint prog = 0, vao = 0, vbo = 0, ibo = 0, tex = 0;
    std::vector<float> verts;

    Baseline() {
        // Scene's constructor opens the video, which must happen before the first GL call below.
        // It also lets this benchmark run without the other one.
        scene();
        target.init();
        prog = glbase::compile(R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_mvp;
out vec4 v_col;
out vec2 v_uv;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); v_col = a_col; v_uv = a_uv; })",
                               R"(#version 330 core
in vec4 v_col;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_col;
void main() { o_col = v_col * texture(u_tex, v_uv); })");
        std::vector<u8> texels(64 * 64 * 4);
        for (int i = 0; i < 64 * 64; ++i) {
            u8* p = &texels[size_t(i) * 4];
            p[0] = u8(i * 7), p[1] = u8(i * 13), p[2] = u8(i / 16), p[3] = u8(128 + (i & 127));
        }
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without
        // this line the texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        std::vector<unsigned> idx;
        // Two triangles per quad over four shared corners: quad 1 gives 4, 5, 6 and 4, 6, 7.
        for (unsigned q = 0; q < kPerEffect * kEffects; ++q)
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glGenBuffers(1, &ibo);
        // The vertex array records this binding, so it must be made while vao is bound; frame()
        // then gets the indices by binding vao alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // A vertex is nine floats, 36 bytes: position at 0, colour at 12, texture coordinates at
        // 28. build() must write them in this order.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(28));
        glBindVertexArray(0);
        // 2,000 quads of four corners and nine floats make 72,000 floats. build() writes exactly
        // that many through a bare pointer, so a change to the counts or the vertex layout must be
        // made in both places.
        verts.resize(size_t(kPerEffect) * kEffects * 4 * 9);
    }

    // Rebuilds every quad from the very arrays the effects draw from, so both sides show the same
    // positions, sizes, rotations, colours and cells.
    void build() {
        float* v = verts.data();
        for (auto& fx : scene().effects) {
            pfx_instance& in = fx->inst;
            const pfx_render_frame& f = in.frames[0];
            for (int i = 0; i < kPerEffect; ++i) {
                const f32* p = pfx_f32_at(f.position, f.stride, i);
                const f32 k = *pfx_f32_at(f.size, f.stride, i);
                const f64 a = -f64(*pfx_f32_at(f.rotation, f.stride, i));
                // The size is folded into the sine and cosine. Corners are at -1 and 1 and are
                // halved below, so k is the full side: with k = 0.2 and no rotation, the first
                // corner lies 0.1 left of the centre and 0.1 above it.
                const f32 c = f32(std::cos(a)) * k, s = f32(std::sin(a)) * k;
                const u8* col = f.color + i * f.stride;
                const f32 age =
                    *pfx_f32_at(in.prop_ptr[PFXPP_AGE - PFXPP_VELOCITY], in.prop_stride, i);
                const s32 cell = pfx_texture_getframe(&in.flipbook, age);
                const f32 s0 = in.cell_u[cell], t0 = in.cell_v[cell];
                // The corners go round the quad from the top left, down first, as the index
                // pattern needs; t grows downwards, so the lower corners add cell_h.
                const f32 corner[4][4] = {{-1, 1, s0, t0},
                                          {-1, -1, s0, t0 + in.cell_h},
                                          {1, -1, s0 + in.cell_w, t0 + in.cell_h},
                                          {1, 1, s0 + in.cell_w, t0}};
                for (const auto& q : corner) {
                    *v++ = p[0] + 0.5f * (q[0] * c - q[1] * s);
                    *v++ = p[1] + 0.5f * (q[0] * s + q[1] * c);
                    *v++ = p[2];
                    for (int ch = 0; ch < 4; ++ch)
                        *v++ = f32(col[ch]) / 255.0f;
                    *v++ = q[2];
                    *v++ = q[3];
                }
            }
        }
    }

    void frame() {
        // Declared first so that it outlives all the raw GL state changes made in this function.
        glbase::KeepGXState keep;
        target.begin(true);
        glEnable(GL_DEPTH_TEST);
        // The quads are still depth tested but write no depth, so overlapping ones blend instead
        // of hiding each other.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glUseProgram(prog);
        build();
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Respecifying the whole store each frame lets the driver hand out fresh memory instead of
        // waiting for a draw that still reads the old one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * 4), verts.data(), GL_STREAM_DRAW);
        // u_tex is never set, so it keeps its default of unit 0 and the texture must be bound
        // there.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        const std::array<float, 16> mvp = glbase::camera_mvp(0, 0, 10.0f);
        glUniformMatrix4fv(glGetUniformLocation(prog, "u_mvp"), 1, GL_FALSE, mvp.data());
        // The last argument is a byte offset into the index buffer. Effect 1 starts at 250 * 6 * 4
        // = 6000 bytes, which is index 1500 and vertex 1000.
        for (int e = 0; e < kEffects; ++e)
            glDrawElements(GL_TRIANGLES, kPerEffect * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(e) * kPerEffect * 6 * 4));
        // The depth mask also governs glClear, so leaving it off would keep a later depth clear
        // from working.
        glDepthMask(GL_TRUE);
        target.end();
    }
};

Baseline& baseline() {
    static Baseline b;
    return b;
}

void BM_Pfx2000Particles8Effects(benchmark::State& state) {
    pfx_frame(); // programs made
    // The draw count is a running total, so one frame's share is the difference across a single
    // frame, taken after the first frame has done its one-time work.
    const u64 draws = gx::draw_stats().draws;
    pfx_frame();
    state.counters["draws_per_frame"] = double(gx::draw_stats().draws - draws);
    for (auto _ : state)
        pfx_frame();
    benchkit::report_budget_fraction(state);
    Baseline& b = baseline();
    // One untimed frame first, so that the baseline's own first-use costs stay out of the ratio.
    b.frame();
    state.counters["x_baseline"] = glbase::ratio_in_turns(pfx_frame, [&] { b.frame(); });
}
// Wall-clock time is used because CPU time would leave out any wait for the drawing to finish.
BENCHMARK(BM_Pfx2000Particles8Effects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pfx2000Particles8EffectsGLBaseline(benchmark::State& state) {
    benchkit::run_gl_baseline(state, baseline());
}
BENCHMARK(BM_Pfx2000Particles8EffectsGLBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
