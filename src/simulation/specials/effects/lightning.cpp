#include "simulation/specials/effects/lightning.h"

#include <algorithm>

#include "common/audio/sound/sound_serializer.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/effects/light_effects.h"
#include "textures/palette.h"
#include "utility/random.h"

IMPLEMENT_CLASS(DLightningThinker, false, false)

static FRandom pr_lightning("Lightning");

namespace
{

constexpr int OutdoorLightning = 197;
constexpr int IndoorLightning1 = 198;
constexpr int IndoorLightning2 = 199;
// How many sectors ahead a flash's walk asks for the records it will read.
constexpr unsigned PrefetchAhead = 8;
// The ACS script type started by every flash.
constexpr uint16_t LightningScripts = 12;

bool HasSkyCeiling(const sector_t& sector)
{
	return sector.GetTexture(sector_t::ceiling) == skyflatnum;
}

}

void DLightningThinker::Construct(FSoundID tempSound)
{
	stopped = false;
	count = 0;
	next = ((pr_lightning() & 15) + 5) * 35;
	tempsound = tempSound;
	levels.Resize(Level->sectors.Size());
	std::fill(levels.begin(), levels.end(), NotLit);
}

void DLightningThinker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "stopped", stopped, nullptr);
	::Serialize(arc, "next", next, nullptr);
	::Serialize(arc, "count", count, nullptr);
	::Serialize(arc, "levels", levels, static_cast<TArray<int16_t>*>(nullptr));
	::Serialize(arc, "tempsound", tempsound, nullptr);
	if (arc.isReading())
	{
		// A savegame's list may not match the level's sectors: the extra
		// values are dropped and the missing sectors are left alone.
		const unsigned saved = levels.Size();
		const FLevelLocals* level = Level != nullptr ? Level : ::Level;
		const unsigned sectors = level != nullptr ? level->sectors.Size() : 0;
		levels.Resize(sectors);
		for (unsigned i = saved; i < sectors; i++) levels[i] = NotLit;
	}
}

void DLightningThinker::Tick()
{
	if (next == 0 || count != 0)
	{
		LightningFlash();
		return;
	}
	next--;
	if (stopped) Destroy();
}

void DLightningThinker::LightningFlash()
{
	TArray<sector_t>& sectors = Level->sectors;
	const unsigned sectorCount = std::min(sectors.Size(), levels.Size());
	if (count != 0)
	{
		if (--count == 0)
		{
			for (unsigned i = 0; i < sectorCount; i++)
			{
				if (levels[i] != NotLit) SetSectorLight(&sectors[i], levels[i]);
			}
			std::fill(levels.begin(), levels.end(), NotLit);
			Level->flags &= ~uint32_t(LEVEL_LIGHTNING_FLASHING);
		}
		else
		{
			// Only the sectors the flash lit fade; the others' records are
			// not even read, which on a big level is most of the tic.
			for (unsigned i = 0; i < sectorCount; i++)
			{
				if (levels[i] == NotLit) continue;
				sector_t& sector = sectors[i];
				if (levels[i] < sector.lightlevel - 4) SetSectorLight(&sector, sector.lightlevel - 4);
			}
		}
		return;
	}

	count = (pr_lightning() & 7) + 8;
	const int flash = (pr_lightning() & 31) + 200;
	for (unsigned i = 0; i < sectorCount; i++)
	{
		sector_t& sector = sectors[i];
		// The walk is bound by memory: each sector's ceiling texture and its
		// special and light lie on two cache lines of a record far larger
		// than a line, which the hardware does not fetch ahead on its own.
		if (i + PrefetchAhead < sectorCount)
		{
			const sector_t& ahead = sectors[i + PrefetchAhead];
			__builtin_prefetch(&ahead.planes[sector_t::ceiling].Texture);
			__builtin_prefetch(&ahead.special);
		}
		const int special = sector.special;
		if (!HasSkyCeiling(sector) && special != OutdoorLightning && special != IndoorLightning1 &&
			special != IndoorLightning2)
		{
			continue;
		}
		const int own = sector.lightlevel;
		levels[i] = int16_t(own);
		int light = flash;
		if (special == IndoorLightning1) light = std::min(flash, own + 64);
		else if (special == IndoorLightning2) light = std::min(flash, own + 32);
		if (light < own)
		{
			// A sector brighter than the flash keeps its light.
			levels[i] = NotLit;
			continue;
		}
		SetSectorLight(&sector, light);
	}
	Level->flags |= LEVEL_LIGHTNING_FLASHING;

	FSoundID thunder = tempsound;
	if (thunder.isvalid())
	{
		tempsound = FSoundID();
	}
	else if (GlobalSoundEngine != nullptr)
	{
		thunder = GlobalSoundEngine->FindSound(Level->LightningSound.GetChars());
	}
	if (thunder.isvalid() && GlobalSoundEngine != nullptr) S_Sound(CHAN_AUTO, 0, thunder, 1.f, ATTN_NONE);
	Level->localEventManager.WorldLightning();
	Level->Behaviors.StartTypedScripts(LightningScripts, nullptr, false, 0, false);

	if (next == 0)
	{
		const int r1 = pr_lightning();
		const int r2 = pr_lightning();
		const int r3 = pr_lightning();
		if (r1 < 50) next = (r2 & 15) + 16;
		else if (r2 < 128 && !(Level->time & 32)) next = ((r3 & 7) + 2) * 35;
		else next = ((r3 & 15) + 5) * 35;
	}
}

void DLightningThinker::ForceLightning(int mode, FSoundID tempSound)
{
	switch (mode)
	{
	case 2:
		stopped = true;
		break;
	case 1:
		next = 0;
		tempsound = tempSound;
		stopped = true;
		break;
	default:
		next = 0;
		tempsound = tempSound;
		break;
	}
}

namespace
{

DLightningThinker* FindLightning(FLevelLocals* level)
{
	TThinkerIterator<DLightningThinker> it(level, STAT_LIGHTNING);
	return it.Next();
}

}

void FLevelLocals::StartLightning()
{
	if (gameinfo.gametype == GAME_Hexen && (flags2 & LEVEL2_HEXENHACK))
	{
		const bool qualifies = std::any_of(sectors.begin(), sectors.end(), [](const sector_t& sector) {
			return HasSkyCeiling(sector) || sector.special == IndoorLightning1 || sector.special == IndoorLightning2;
		});
		if (!qualifies)
		{
			flags &= ~uint32_t(LEVEL_LIGHTNING_AT_START);
			return;
		}
	}
	if (FindLightning(this) == nullptr) SpawnLevelThinker<DLightningThinker>(this, STAT_LIGHTNING);
}

void FLevelLocals::ForceLightning(int mode, FSoundID tempSound)
{
	DLightningThinker* lightning = FindLightning(this);
	if (lightning == nullptr) lightning = SpawnLevelThinker<DLightningThinker>(this, STAT_LIGHTNING, tempSound);
	if (lightning != nullptr) lightning->ForceLightning(mode, tempSound);
}

VELMOR_NATIVE(FLevelLocals, ForceLightning)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const int mode = paramCount > 1 ? param[1].i : 0;
	const FSoundID sound(paramCount > 2 ? param[2].i : 0);
	self->ForceLightning(mode, sound);
	return 0;
}
