// Sector operations the specials and scripts call directly: the colour map,
// force fields, and the nearest point of the sector's outline.

#include <cstdint>

#include "level/level_locals.h"
#include "level/sector_color.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/specials/movers/sector_queries.h"

namespace
{

constexpr int ForceFieldSpecial = 33;
// Line flag 0x8000: blocks everything, as the field did.
constexpr uint32_t ForceFieldBlocking = ML_BLOCKING | 0x8000;

}

void sector_t::SetColor(uint32_t color, int desaturation)
{
	SetSectorColor(this, int(color), desaturation);
	P_RecalculateAttachedLights(this);
}

void sector_t::SetFade(uint32_t color)
{
	Colormap.FadeColor = color;
	P_RecalculateAttachedLights(this);
}

void sector_t::SetFogDensity(int density)
{
	Colormap.FogDensity = uint16_t(density);
}

void sector_t::RemoveForceField()
{
	for (int i = 0; i < LinesCount; i++)
	{
		line_t* line = Lines[i];
		if (line->backsector == nullptr || line->special != ForceFieldSpecial) continue;
		line->flags &= ~ForceFieldBlocking;
		line->special = 0;
		for (side_t* side : line->sidedef)
		{
			if (side != nullptr) side->SetTexture(side_t::mid, FTextureID(0));
		}
	}
}

DVector2 P_ClosestPointOnLine(const line_t* line, const DVector2& p)
{
	const DVector2 start = line->v1->p;
	const double dx = line->v2->p.X - start.X, dy = line->v2->p.Y - start.Y;
	const double length = dx * dx + dy * dy;
	// A zero-length line is its first vertex.
	if (length <= 0) return start;
	double along = ((p.X - start.X) * dx + (p.Y - start.Y) * dy) / length;
	along = along < 0 ? 0 : along > 1 ? 1 : along;
	return DVector2(start.X + dx * along, start.Y + dy * along);
}

void sector_t::ClosestPoint(const DVector2& pos, DVector2& out) const
{
	out = DVector2(0, 0);
	double best = -1;
	for (int i = 0; i < LinesCount; i++)
	{
		const DVector2 point = P_ClosestPointOnLine(Lines[i], pos);
		const double dx = point.X - pos.X, dy = point.Y - pos.Y;
		const double distance = dx * dx + dy * dy;
		if (best < 0 || distance < best)
		{
			out = point;
			best = distance;
		}
	}
}
