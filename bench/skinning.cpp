// CPU skinning of one 2,000-vertex figure on 64 bones (three weighted bones a vertex, with
// normals): the kit's skin re-instancing, palette from the hierarchy included, against a plain
// matrix-palette loop that transforms each vertex by each of its bones and sums the results.
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpSkin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kVerts = 2000;
// A bone number must fit in one byte of a packed index, so this can't pass 256.
constexpr int kBones = 64;

// The one figure both benchmarks skin. The vectors keep the kit's inputs in plain form, so the
// baseline loop works on the same vertices, weights and matrices.
struct Figure {
    std::vector<RwV3d> positions, normals;
    std::vector<RwUInt32> indices;
    std::vector<RwMatrixWeights> weights;
    std::vector<RwMatrix> skinToBone, bones;
    RpGeometry* geometry = nullptr;
    RpAtomic* atomic = nullptr;
    RpHAnimHierarchy* hierarchy = nullptr;

    Figure() {
        // The plugins have to be attached between RwEngineInit and RwEngineOpen, and the
        // short-circuit evaluation keeps that order while stopping at the first failure.
        if (!RwEngineInit(nullptr, 0, 0x200000) || !RpSkinPluginAttach() ||
            !RpHAnimPluginAttach() || !RwEngineOpen(nullptr) || !RwEngineStart())
            std::abort();
        // A fixed seed gives the same figure in every run, so timings can be compared.
        std::mt19937 rng(7);
        std::uniform_real_distribution<RwReal> u(-1, 1);
        for (int v = 0; v < kVerts; ++v) {
            positions.push_back({u(rng), u(rng), u(rng)});
            // Adding 2 puts z between 1 and 3, so the length is never zero and the division below
            // is always defined.
            RwV3d n = {u(rng), u(rng), u(rng) + 2};
            const RwReal k = 1 / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            normals.push_back({n.x * k, n.y * k, n.z * k});
            const RwUInt32 b0 = rng() % kBones, b1 = rng() % kBones, b2 = rng() % kBones;
            // Bone numbers are packed one to a byte, lowest first: bones 5, 2 and 10 give
            // 0x0A0205. The top byte stays 0 and goes with the zero fourth weight.
            indices.push_back(b0 | b1 << 8 | b2 << 16);
            weights.push_back({0.5f, 0.3f, 0.2f, 0});
        }
        hierarchy = RpHAnimHierarchyCreate(kBones, nullptr, nullptr,
                                           rpHANIMHIERARCHYLOCALSPACEMATRICES, 36);
        for (int b = 0; b < kBones; ++b) {
            RwMatrix m;
            // The offset on z keeps the rotation axis at least 0.5 long; the angle lies within 40
            // degrees either way.
            const RwV3d axis = {u(rng), u(rng), u(rng) + 1.5f}, t = {u(rng), u(rng), u(rng)};
            RwMatrixRotate(&m, &axis, 40 * u(rng), rwCOMBINEREPLACE);
            RwMatrixTranslate(&m, &t, rwCOMBINEPOSTCONCAT);
            hierarchy->pMatrixArray[b] = m;
            // The replace discards the rotation just stored for the bone and leaves a move by t
            // alone. Skin-to-bone followed by the bone thus takes a point v to R(v + t) + t.
            RwMatrixTranslate(&m, &t, rwCOMBINEREPLACE);
            skinToBone.push_back(m);
        }
        // The baseline gets its own copy of the hierarchy's matrices, taken once all of them are
        // set.
        bones.assign(hierarchy->pMatrixArray, hierarchy->pMatrixArray + kBones);
        geometry = RpGeometryCreate(kVerts, 0, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
        for (int v = 0; v < kVerts; ++v) {
            geometry->morphTarget[0].verts[v] = positions[size_t(v)];
            geometry->morphTarget[0].normals[v] = normals[size_t(v)];
        }
        RpSkin* skin =
            RpSkinCreate(kVerts, kBones, weights.data(), indices.data(), skinToBone.data());
        if (!RpSkinGeometrySetSkin(geometry, skin)) std::abort();
        atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    }
};

// Built on first use and then shared, so the engine is started once whichever benchmark runs
// first.
Figure& figure() {
    static Figure f;
    return f;
}

void KitSkinning(benchmark::State& state) {
    Figure& f = figure();
    RxGameCubeInstanceData instance = {};
    for (auto _ : state) {
        // Whatever the callback leaves in the instance, each iteration starts again from the
        // geometry's own unskinned arrays.
        instance.positions = f.geometry->morphTarget[0].verts;
        instance.normals = f.geometry->morphTarget[0].normals;
        _rpSkinAtomicReinstanceCallBack(f.atomic, &instance);
        benchmark::DoNotOptimize(instance.positions);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(KitSkinning);

void PlainPaletteLoop(benchmark::State& state) {
    Figure& f = figure();
    std::vector<RwMatrix> palette(kBones);
    std::vector<RwV3d> outP(kVerts), outN(kVerts);
    for (auto _ : state) {
        // The palette is rebuilt in every iteration because the kit's side is timed with its
        // palette too. Skin-to-bone is the left factor, so it applies first.
        for (int b = 0; b < kBones; ++b)
            RwMatrixMultiply(&palette[size_t(b)], &f.skinToBone[size_t(b)], &f.bones[size_t(b)]);
        for (int v = 0; v < kVerts; ++v) {
            const RwV3d p = f.positions[size_t(v)], n = f.normals[size_t(v)];
            const RwReal w[4] = {f.weights[size_t(v)].w0, f.weights[size_t(v)].w1,
                                 f.weights[size_t(v)].w2, f.weights[size_t(v)].w3};
            RwV3d sp = {0, 0, 0}, sn = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // The fourth weight is 0 for this figure, so three bones are transformed per
                // vertex.
                if (w[k] == 0) continue;
                // Undoes the packing: for 0x0A0205, k = 1 shifts by 8 and gives bone 2.
                const RwMatrix& m = palette[(f.indices[size_t(v)] >> (8 * k)) & 0xFF];
                sp.x += w[k] * (p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x);
                sp.y += w[k] * (p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y);
                sp.z += w[k] * (p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z);
                // Normals take the rotation part only. The palette holds just rotations and moves,
                // so no inverse transpose is needed.
                sn.x += w[k] * (n.x * m.right.x + n.y * m.up.x + n.z * m.at.x);
                sn.y += w[k] * (n.x * m.right.y + n.y * m.up.y + n.z * m.at.y);
                sn.z += w[k] * (n.x * m.right.z + n.y * m.up.z + n.z * m.at.z);
            }
            // A weighted sum of unit normals that point different ways is shorter than 1: two at
            // right angles, half each, give 0.707, so the sum is scaled by 1.414.
            const RwReal k = 1 / std::sqrt(sn.x * sn.x + sn.y * sn.y + sn.z * sn.z);
            outP[size_t(v)] = sp;
            outN[size_t(v)] = {sn.x * k, sn.y * k, sn.z * k};
        }
        benchmark::DoNotOptimize(outP.data());
        benchmark::DoNotOptimize(outN.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(PlainPaletteLoop);

} // namespace
