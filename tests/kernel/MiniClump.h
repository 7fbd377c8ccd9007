#pragma once
// A small clump built in code, for game-object tests.
//
// The clump has three atomics in this order:
//   0: part 1, material "skin"  (id 0, texture "Skin"), a red quad right of the origin
//   1: part 2, material "cloth" (id 5, texture "Cloth"), a green quad below the origin
//   2: part 2, translucent, material "glass" (id 5), a blue half-transparent quad above it
// Each quad lies in the plane z = 0 and has both windings, so culling never hides it; each
// atomic hangs on a frame of its own below the clump's frame.
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "render/qx_plugins.h"

namespace qxtest {

struct MiniClump {
    RpClump* clump;
    RpAtomic* atomic[3];
    RpMaterial* skin;
    RpMaterial* cloth;
    RpMaterial* glass;
};

inline RpMaterial* add_material(RpGeometry* g, RwRGBA colour, u32 word, RwTexture* texture) {
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetColor(m, &colour);
    QXMATERIALDATA(m)->word = word;
    // As the art sections do: the section owns the texture, the material only points at it.
    m->texture = texture;
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    return g->matList.materials[g->matList.numMaterials - 1];
}

// A rectangle in z = 0, both windings, one material; lit, modulated by the material colour.
inline RpGeometry* make_quad(RwReal x0, RwReal y0, RwReal x1, RwReal y1) {
    RpGeometry* g = RpGeometryCreate(4, 4,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                         rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget& t = g->morphTarget[0];
    const RwV3d p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) {
        t.verts[i] = p[i];
        t.normals[i] = {0, 0, -1};
    }
    const RwUInt16 tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    for (int i = 0; i < 4; ++i)
        g->triangles[i] = {{tris[i][0], tris[i][1], tris[i][2]}, 0};
    return g;
}

inline RpAtomic* add_atomic(RpClump* clump, RpGeometry* g, u32 word) {
    RwSphere s;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &s);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RpGeometryDestroy(g);
    // Each atomic on a frame of its own below the clump's, as models have them.
    RwFrame* f = RwFrameCreate();
    RwFrameAddChild(RpClumpGetFrame(clump), f);
    RpAtomicSetFrame(a, f);
    RpClumpAddAtomic(clump, a);
    QXSOBJDATA(a)->word = word;
    return a;
}

inline MiniClump make_mini_clump(RwTexture* skin_tex, RwTexture* cloth_tex) {
    MiniClump m{};
    m.clump = RpClumpCreate();
    RpClumpSetFrame(m.clump, RwFrameCreate());
    RpGeometry* g = make_quad(0.3f, -0.5f, 1.3f, 0.5f);
    m.skin = add_material(g, {220, 30, 30, 255}, 0, skin_tex);
    m.atomic[0] = add_atomic(m.clump, g, 1);
    g = make_quad(-0.3f, -1.6f, 0.3f, -1.0f);
    m.cloth = add_material(g, {30, 220, 30, 255}, 5, cloth_tex);
    m.atomic[1] = add_atomic(m.clump, g, 2);
    g = make_quad(-0.3f, 1.0f, 0.3f, 1.6f);
    m.glass = add_material(g, {30, 30, 220, 128}, 5, nullptr);
    m.atomic[2] = add_atomic(m.clump, g, QX_ATOMIC_TRANSLUCENT | 2);
    return m;
}

} // namespace qxtest
