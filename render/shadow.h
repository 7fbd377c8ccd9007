#pragma once
// Fighter shadows: the fighter's shadow model (and visible weapons) rendered along the arena's
// shadow light into a 256 camera texture, reduced to 128, blurred and weakened by the shadow
// strength into the fighter's shadow texture (black, coverage in alpha), which a flat shadow-box
// model lying on the floor carries; the box is placed where the light casts the square the
// shadow camera sees and darkens the floor through the translucent pass.
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwMatrix.h"
#include "platform/kit3d/RwRaster.h"

struct qxobj;
struct qxpdata_plyr;

extern RwCamera* ShadowCamera;
extern RwRaster* ShadowCameraRaster;
extern RwCamera* ShadowIPCamera;
extern RwRaster* ShadowRasterAA;
extern RwMatrix ShadowDirectionMatrix; // its at axis is the light's direction
extern f32 ShadowStrength;             // alpha factor of the finished shadow; 0 until set
extern s32 save_res_for_shadowbox;

inline constexpr u32 SHADOW_BOX_ART = 0x10007;
inline constexpr u32 SHADOW_BOX_OID = 0x6003;

s32 init_shadow_system();
void destroy_shadow_system();
RwCamera* ShadowCameraCreate(s32 size);
void init_shadow(qxpdata_plyr* record, qxobj* shadow);
s32 SetupShadow(qxpdata_plyr* record);
void TearDownShadow(qxpdata_plyr* record);
void UpdateShadow(qxobj* obj, qxpdata_plyr* record, qxobj* shadow);
s32 UpdateShadowCameraLightSource(const RwV3d* angles);
s32 ShadowRasterBlur(RwRaster* raster, RwRaster* scratch, RwCamera* camera, s32 passes);
s32 Im2DRenderQuad(s32 alpha, f32 x1, f32 y1, f32 x2, f32 y2, f32 z, f32 uv_offset);

// Where the box goes for a fighter at p under the light of `light`: the floor position (y is
// not set), the Y angle and the x and z scales.
struct shadow_box_place {
    f32 x, z;
    f32 angle_y;
    f32 scale_x, scale_z;
};
shadow_box_place shadow_box_placement(const RwV3d* p, const RwMatrix* light);
