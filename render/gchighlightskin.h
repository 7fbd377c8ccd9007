#pragma once
// The specular skin's render callback: the lit, textured colour plus a highlight picture looked
// up through texture coordinates made from the vertex normals, in one draw per mesh.
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RxPipeline.h"

extern f32 z_near, z_dist, z_scale, base_z_buff;

void GCSpecRenderCallback(RpAtomic* atomic, RxGameCubeInstanceData* instance);
// Two texture coordinates (set 0, and the normal through texture matrix 0) and four stages:
// (channel 0 + register 0 + channel 1) x texture + highlight x register 1.
void TevSetup();
void ColorChannelSetup(const RxGameCubeInstanceData* instance, const RpMaterial* material);
