#include "render/software/pixel_format_drawers.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "world/viewpoint.h"

CVAR(Bool, r_dynlights, true, Archived | GlobalSection)

namespace swrenderer
{

bool DynamicWallLightsEnabled()
{
	return r_dynlights;
}

void SWPixelFormatDrawers::SetLights(WallColumnDrawerArgs& column, int x, int y1, const WallDrawerArgs& wall)
{
	const bool mirror = (wall.mirror & 1) != 0;
	const int screenX = mirror ? ViewWidth - 1 - x : x;

	const FWallCoords& coords = wall.wallCoords;
	const int span = coords.screenRight - coords.screenLeft;
	const double t = span != 0 ? (x - coords.screenLeft + 0.5) / span : 0.0;
	const double z = 1.0 / ((1.0 - t) / coords.depthLeft + t / coords.depthRight);

	column.viewPos[0] = static_cast<float>((screenX + 0.5 - wall.centerX) * z / wall.centerX);
	column.viewPos[1] = static_cast<float>(z);
	column.viewPos[2] = static_cast<float>((wall.centerY - y1 - 0.5) * z / wall.invZToScale);
	column.viewPosStep[2] = static_cast<float>(-z / wall.invZToScale);

	column.lightCount = 0;
	for (FLightNode* node = wall.lightList; node != nullptr && column.lightCount < 16; node = node->nextLight)
	{
		const FDynamicLight* light = node->lightsource;
		if (light == nullptr || !light->active)
			continue;
		const float dx = static_cast<float>(light->Pos.X) - wall.viewPosX;
		const float dy = static_cast<float>(light->Pos.Y) - wall.viewPosY;
		const float viewX = wall.viewCos * dx - wall.viewSin * dy - column.viewPos[0];
		const float depth = wall.viewTanSin * dx + wall.viewTanCos * dy - column.viewPos[1];
		const float d2 = viewX * viewX + depth * depth;
		const float nl = light->IsAttenuated() ? column.normal[0] * viewX + column.normal[1] * depth : 0.0f;
		const float radius = light->intensity;
		if (radius <= 0 || 4.0f * radius * radius < d2 || nl < 0)
			continue;
		LightEntry& entry = column.lights[column.lightCount++];
		entry.color = (static_cast<uint32_t>(std::clamp(light->colorArgs[0], 0, 255)) << 16) |
			(static_cast<uint32_t>(std::clamp(light->colorArgs[1], 0, 255)) << 8) |
			static_cast<uint32_t>(std::clamp(light->colorArgs[2], 0, 255));
		entry.a = d2;
		entry.b = nl;
		entry.c = static_cast<float>(light->Pos.Z) - wall.viewPosZ;
		entry.d = 128.0f / radius;
	}
}

void WallLightSums(const WallColumnDrawerArgs& column, float viewZ, uint32_t& red, uint32_t& green, uint32_t& blue)
{
	red = green = blue = 0;
	for (int i = 0; i < column.lightCount; i++)
	{
		const LightEntry& entry = column.lights[i];
		const float dz = entry.c - viewZ;
		const float dist = std::sqrt(dz * dz + entry.a);
		float attenuation = 256.0f - std::min(dist * entry.d, 256.0f);
		if (entry.b != 0.0f)
			attenuation *= dist > 0.0f ? entry.b / dist : 1.0f;
		const uint32_t att = attenuation > 0.0f ? static_cast<uint32_t>(attenuation) : 0;
		red += (((entry.color >> 16) & 0xFF) * att) >> 8;
		green += (((entry.color >> 8) & 0xFF) * att) >> 8;
		blue += ((entry.color & 0xFF) * att) >> 8;
	}
}

}
