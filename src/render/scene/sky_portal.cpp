// The sky portal: fills its area with the sky dome or the skybox cube
// around the camera.
#include <algorithm>

#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "render/scene/draw_info.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "render/scene/sky_vertex_buffer.h"
#include "textures/textures.h"

namespace
{

// The fog pyramid around the viewer: the first vertices of the sky buffer.
constexpr int SkyFogVertexCount = 12;

} // namespace

void HWSkyPortal::DrawContents(HWDrawInfo* di, FRenderState& state)
{
	FLevelLocals* level = di->level;
	const ELightMode savedLightMode = di->lightMode;
	if (isSoftwareLighting(di->lightMode))
	{
		di->lightMode = LightModeDark;
		state.SetLightLevel(-1);
	}

	state.SetColor(1, 1, 1, 1);
	state.SetDesaturation(0);
	state.EnableFog(0);
	state.SetAlphaTest(Alpha_GEqual, 0.f);
	state.SetRenderStyle(STYLE_Translucent);
	const bool oldClamp = state.SetDepthClamp(true);

	di->SetupView(state, 0, 0, 0, (sceneState->mirrorCount & 1) != 0, (sceneState->planeMirrorCount & 1) != 0);
	state.SetVertexBuffer(vertexBuffer != nullptr ? vertexBuffer->vertexBuffer : nullptr, 0, 0, nullptr);

	FGameTexture* first = origin->texture[0];
	FSkyBox* box = first != nullptr ? dynamic_cast<FSkyBox*>(first->GetTexture()) : nullptr;
	if (vertexBuffer != nullptr && box != nullptr)
	{
		const float* rotation1 = level != nullptr && level->info != nullptr ? level->info->SkyRotateVector : nullptr;
		const float* rotation2 = level != nullptr && level->info != nullptr ? level->info->SkyRotateVector2 : nullptr;
		const TVector3<float> axis1 = rotation1 != nullptr ? TVector3<float>(rotation1[0], rotation1[1], rotation1[2]) : TVector3<float>(0, 0, 1);
		const TVector3<float> axis2 = rotation2 != nullptr ? TVector3<float>(rotation2[0], rotation2[1], rotation2[2]) : TVector3<float>(0, 0, 1);
		vertexBuffer->RenderBox(state, box, origin->xOffset[0], origin->secondSky,
			level != nullptr ? level->pixelstretch : 1.2f, axis1, axis2, PalEntry(0xffffffff));
	}
	else if (vertexBuffer != nullptr)
	{
		if (origin->texture[1] == origin->texture[0]) origin->doubleSky = false;
		const bool tiled = level != nullptr && (level->flags & LEVEL_FORCETILEDSKY) != 0;
		if (first != nullptr)
		{
			state.SetTextureMode(TM_OPAQUE);
			vertexBuffer->RenderDome(state, first, origin->xOffset[0], origin->yOffset, origin->mirrored, 0, tiled, 0,
				0, PalEntry(0xffffffff));
			state.SetTextureMode(TM_NORMAL);
		}
		state.SetAlphaTest(Alpha_Greater, 0.f);
		if (origin->doubleSky && origin->texture[1] != nullptr)
		{
			vertexBuffer->RenderDome(state, origin->texture[1], origin->xOffset[1], origin->yOffset, false, 1, tiled, 0,
				0, PalEntry(0xffffffff));
		}
		if (level != nullptr && level->skyfog > 0 && !FullbrightScene(di) && (origin->fadeColor.d & 0xffffff) != 0)
		{
			PalEntry fog = origin->fadeColor;
			fog.a = uint8_t(std::min(level->skyfog, 255));
			state.SetObjectColor(fog);
			state.EnableTexture(false);
			state.Draw(DT_Triangles, 0, SkyFogVertexCount);
			state.EnableTexture(true);
			state.SetObjectColor(PalEntry(0xffffffff));
		}
	}

	di->lightMode = savedLightMode;
	state.SetDepthClamp(oldClamp);
}
