// The level's light starters: effects made on tagged sectors, and lights
// changed at once.

#include <algorithm>

#include "level/tag_iterators.h"
#include "objects/thinker_iterator.h"
#include "simulation/specials/effects/light_effects.h"

namespace
{

// compatflags: each sector turned on takes the light the previous one got.
constexpr uint32_t LightCompat = 0x20000000;

// A sector whose lightingdata slot holds a live effect is busy.
bool LightBusy(sector_t* sector)
{
	return LiveSlot(sector->lightingdata) != nullptr;
}

// The sectors across the sector's two-sided lines, each line giving one.
template <class Visit>
void EachLightNeighbour(const sector_t* sector, Visit&& visit)
{
	for (int i = 0; i < sector->LinesCount; i++)
	{
		const line_t* line = sector->Lines[i];
		if (!(line->flags & ML_TWOSIDED)) continue;
		const sector_t* other = line->frontsector == sector ? line->backsector : line->frontsector;
		// A line with this sector on both sides leads nowhere else.
		if (other != nullptr && other != sector) visit(other);
	}
}

template <class Visit>
void EachTagged(FLevelLocals* level, int tag, Visit&& visit)
{
	FSectorTagIterator it(level->tagManager, tag);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		visit(&level->sectors[unsigned(index)]);
	}
}

}

void FLevelLocals::EV_StartLightFlickering(int tag, int upper, int lower)
{
	EachTagged(this, tag, [&](sector_t* sector) { SpawnLevelThinker<DFlicker>(this, STAT_LIGHT, sector, upper, lower); });
}

void FLevelLocals::EV_StartLightStrobing(int tag, int upper, int lower, int utics, int ltics)
{
	EachTagged(this, tag, [&](sector_t* sector) {
		if (LightBusy(sector)) return;
		SpawnLevelThinker<DStrobe>(this, STAT_LIGHT, sector, upper, lower, utics, ltics);
	});
}

void FLevelLocals::EV_StartLightStrobing(int tag, int utics, int ltics)
{
	EachTagged(this, tag, [&](sector_t* sector) {
		if (LightBusy(sector)) return;
		SpawnLevelThinker<DStrobe>(this, STAT_LIGHT, sector, utics, ltics, false);
	});
}

void FLevelLocals::EV_TurnTagLightsOff(int tag)
{
	EachTagged(this, tag, [&](sector_t* sector) {
		int least = sector->lightlevel;
		EachLightNeighbour(sector, [&](const sector_t* other) { least = std::min<int>(least, other->lightlevel); });
		SetSectorLight(sector, least);
	});
}

void FLevelLocals::EV_LightTurnOn(int tag, int bright)
{
	EachTagged(this, tag, [&](sector_t* sector) {
		int light = bright;
		if (bright < 0)
		{
			EachLightNeighbour(sector, [&](const sector_t* other) { light = std::max<int>(light, other->lightlevel); });
		}
		SetSectorLight(sector, light);
		if (i_compatflags & LightCompat) bright = light;
	});
}

void FLevelLocals::EV_LightTurnOnPartway(int tag, double frac)
{
	frac = std::clamp(frac, 0., 1.);
	EachTagged(this, tag, [&](sector_t* sector) {
		int low = sector->lightlevel;
		int high = 0;
		EachLightNeighbour(sector, [&](const sector_t* other) {
			low = std::min<int>(low, other->lightlevel);
			high = std::max<int>(high, other->lightlevel);
		});
		SetSectorLight(sector, int(frac * high + (1 - frac) * low));
	});
}

void FLevelLocals::EV_LightChange(int tag, int value)
{
	EachTagged(this, tag, [&](sector_t* sector) { SetSectorLight(sector, int64_t(sector->lightlevel) + value); });
}

void FLevelLocals::EV_StartLightGlowing(int tag, int upper, int lower, int tics)
{
	if (tics <= 0) return;
	if (upper < lower) std::swap(upper, lower);
	upper = ClampLight(upper);
	lower = ClampLight(lower);
	EachTagged(this, tag, [&](sector_t* sector) {
		if (LightBusy(sector)) return;
		SpawnLevelThinker<DGlow2>(this, STAT_LIGHT, sector, upper, lower, tics, false);
	});
}

void FLevelLocals::EV_StartLightFading(int tag, int value, int tics)
{
	EachTagged(this, tag, [&](sector_t* sector) {
		if (LightBusy(sector)) return;
		if (tics <= 0)
		{
			SetSectorLight(sector, value);
		}
		else if (sector->lightlevel != value)
		{
			SpawnLevelThinker<DGlow2>(this, STAT_LIGHT, sector, sector->lightlevel, value, tics, true);
		}
	});
}

void FLevelLocals::EV_StopLightEffect(int tag)
{
	TThinkerIterator<DLighting> it(this, STAT_LIGHT);
	for (DLighting* effect = it.Next(); effect != nullptr; effect = it.Next())
	{
		if (effect->m_Sector != nullptr && tagManager.SectorHasTag(effect->m_Sector, tag)) effect->Destroy();
	}
}
