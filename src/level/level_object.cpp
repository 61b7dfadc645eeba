#include "level/level_object.h"
#include "level/interpolations.h"

#include "level/dynamic_light.h"

#include "common/audio/music/music.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "world/net_command_stream.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "world/actor.h"
#include "world/world_state.h"

// The server's compatibility options; a map's own options mask them.
CUSTOM_CVAR(Int, compatflags, 0, Archived | ServerInfo | NoInitialCallback)
{
	if (Level != nullptr)
	{
		Level->ApplyCompatibility();
	}
}

CUSTOM_CVAR(Int, compatflags2, 0, Archived | ServerInfo | NoInitialCallback)
{
	if (Level != nullptr)
	{
		Level->ApplyCompatibility2();
		Level->SetCompatLineOnSide(true);
	}
}

IMPLEMENT_CLASS(DSectorMarker, false, false)
IMPLEMENT_CLASS(DAutosaver, false, false)

namespace
{
// The render settings that a map may fix: a MAPINFO value of -1 leaves the
// console variable in charge.
FLevelLocals* LevelTakingRenderSetting(int8_t mapValue)
{
	FLevelLocals* level = ::Level;
	if (level == nullptr || (level->info != nullptr && mapValue != -1))
	{
		return nullptr;
	}
	return level;
}

int8_t MapSetting(int8_t level_info_t::* field)
{
	return ::Level != nullptr && ::Level->info != nullptr ? ::Level->info->*field : int8_t(-1);
}
}

CUSTOM_CVAR(Bool, gl_brightfog, false, Archived | NoInitialCallback)
{
	if (FLevelLocals* level = LevelTakingRenderSetting(MapSetting(&level_info_t::BrightFog)))
	{
		level->brightfog = self;
	}
}

CUSTOM_CVAR(Bool, gl_lightadditivesurfaces, false, Archived | NoInitialCallback)
{
	if (FLevelLocals* level = LevelTakingRenderSetting(MapSetting(&level_info_t::LightAdditiveSurfaces)))
	{
		level->lightadditivesurfaces = self;
	}
}

CUSTOM_CVAR(Bool, gl_notexturefill, false, NoInitialCallback)
{
	if (FLevelLocals* level = LevelTakingRenderSetting(MapSetting(&level_info_t::NoTextureFill)))
	{
		level->notexturefill = self;
	}
}

CUSTOM_CVAR(Int, gl_maplightmode, -1, Cheat | NoInitialCallback)
{
	if (self > 4 || self < -1)
	{
		self = -1;
	}
}

CUSTOM_CVARD(Int, gl_lightmode, 1, Archived,
	"Select lighting mode. 2 is vanilla accurate, 1 is accurate to the Orvik software renderer and 0 is a less "
	"demanding non-shader implementation")
{
	if (unsigned(*self) > 2)
	{
		self = 1;
	}
}

CVAR(Int, sv_alwaystally, 0, ServerInfo)

int getRealLightmode(FLevelLocals* level, bool for3D)
{
	const int mapMode = level != nullptr && level->info != nullptr ? level->info->LightMode : -1;
	if (mapMode != -1)
	{
		return mapMode;
	}
	if (*gl_maplightmode != -1)
	{
		return *gl_maplightmode;
	}
	if (!for3D)
	{
		return 2;
	}
	switch (*gl_lightmode)
	{
	case 1: return 8;
	case 2: return 16;
	default: return 2;
	}
}

// Sector marker.

DSectorMarker::~DSectorMarker()
{
	Detach();
}

void DSectorMarker::OnDestroy()
{
	Detach();
	Super::OnDestroy();
}

void DSectorMarker::Detach()
{
	if (Level != nullptr && Level->sectormarker == this)
	{
		Level->sectormarker = nullptr;
	}
	Level = nullptr;
}

size_t DSectorMarker::PropagateMark()
{
	if (Level == nullptr)
	{
		return DObject::PropagateMark();
	}
	size_t work = 0;
	bool moreToDo = false;

	const int sectorCount = int(Level->sectors.Size());
	if (SecNum < sectorCount)
	{
		int i = 0;
		for (; i < SectorStepSize && SecNum + i < sectorCount; i++)
		{
			sector_t& sector = Level->sectors[unsigned(SecNum + i)];
			GC::Mark(sector.SoundTarget);
			GC::Mark(sector.SecActTarget);
			GC::Mark(sector.floordata);
			GC::Mark(sector.ceilingdata);
			GC::Mark(sector.lightingdata);
			for (DInterpolation*& interpolation : sector.interpolations)
			{
				GC::Mark(interpolation);
			}
		}
		work += size_t(i) * sizeof(sector_t);
		if (SecNum + i < sectorCount)
		{
			SecNum += i;
			moreToDo = true;
		}
	}

	const int polyCount = int(Level->Polyobjects.Size());
	if (!moreToDo && PolyNum < polyCount)
	{
		int i = 0;
		for (; i < PolyStepSize && PolyNum + i < polyCount; i++)
		{
			GC::Mark(Level->Polyobjects[unsigned(PolyNum + i)].specialdata);
			GC::Mark(Level->Polyobjects[unsigned(PolyNum + i)].interpolation);
		}
		work += size_t(i) * sizeof(FPolyObj);
		if (PolyNum + i < polyCount)
		{
			PolyNum += i;
			moreToDo = true;
		}
	}

	const int sideCount = int(Level->sides.Size());
	if (!moreToDo && SideNum < sideCount)
	{
		const int i = std::min(SideStepSize, sideCount - SideNum);
		for (int k = 0; k < i; k++)
		{
			for (side_t::part& part : Level->sides[unsigned(SideNum + k)].textures) GC::Mark(part.interpolation);
		}
		work += size_t(i) * sizeof(side_t);
		if (SideNum + i < sideCount)
		{
			SideNum += i;
			moreToDo = true;
		}
	}

	// Back onto the gray list: the collector calls this again for the next
	// batch before the cycle can finish marking.
	if (moreToDo)
	{
		Flags &= ~uint32_t(FlagBlack);
		GCLink = GC::Gray;
		GC::Gray = this;
	}
	return work;
}

// Level object.

void FLevelLocals::Mark()
{
	// The collections of the class registry's shut-down run after the
	// marker's class is gone; the map's records are not marked then.
	if (sectormarker == nullptr && (sectors.Size() > 0 || Polyobjects.Size() > 0 || sides.Size() > 0))
	{
		if (RUNTIME_CLASS(DSectorMarker) != nullptr)
		{
			sectormarker = Create<DSectorMarker>();
			sectormarker->Level = this;
		}
	}
	else if (sectors.Size() == 0 && Polyobjects.Size() == 0 && sides.Size() == 0)
	{
		sectormarker = nullptr;
	}
	else if (sectormarker != nullptr)
	{
		sectormarker->SecNum = 0;
		sectormarker->PolyNum = 0;
		sectormarker->SideNum = 0;
	}
	GC::Mark(sectormarker);
	GC::Mark(fragglethinker);
	GC::Mark(acsthinker);
	GC::Mark(automap);
	GC::Mark(interpolator.Head);
	GC::Mark(sndseqlisthead);
	GC::Mark(localEventManager.FirstEventHandler);
	GC::Mark(localEventManager.LastEventHandler);
	Thinkers.MarkRoots();
	canvasTextureInfo.Mark();
	GC::MarkArray(corpsequeue);
	// Lights are plain records that point at their actors without keeping
	// them; marking through them lets the collector clear a destroyed target
	// before it frees the actor, so a light never reads a freed one.
	for (FDynamicLight* light = lights; light != nullptr; light = light->nextLight)
	{
		GC::Mark(light->targetActor);
	}
	for (FSectorPortal& portal : sectorPortals)
	{
		GC::Mark(portal.mSkybox);
	}
	for (AActor*& body : bodyque)
	{
		GC::Mark(body);
	}
}

void FLevelLocals::Tick()
{
	for (DVector2& scroll : scrolls)
	{
		scroll = DVector2();
	}
}

void FLevelLocals::AddScroller(int secnum)
{
	if (secnum < 0)
	{
		return;
	}
	if (scrolls.Size() == 0)
	{
		scrolls.Resize(sectors.Size());
		for (DVector2& scroll : scrolls)
		{
			scroll = DVector2();
		}
	}
}

int FLevelLocals::GetCompatibility(int mask)
{
	if (info == nullptr)
	{
		return mask;
	}
	return int((uint32_t(mask) & ~info->CompatMask) | (info->compatflags & info->CompatMask));
}

int FLevelLocals::GetCompatibility2(int mask)
{
	if (info == nullptr)
	{
		return mask;
	}
	return int((uint32_t(mask) & ~info->CompatMask2) | (info->compatflags2 & info->CompatMask2));
}

void FLevelLocals::ApplyCompatibility()
{
	const uint32_t before = i_compatflags;
	i_compatflags = uint32_t(GetCompatibility(*::compatflags)) | forcedcompatflags;
	// The polyobjects' subsector pieces follow the other rule from the next
	// frame on.
	if ((before ^ i_compatflags) & COMPATF_POLYOBJ) ClearAllSubsectorLinks();
}

void FLevelLocals::ApplyCompatibility2()
{
	i_compatflags2 = uint32_t(GetCompatibility2(*::compatflags2)) | forcedcompatflags2;
}

void FLevelLocals::SetCompatLineOnSide(bool state)
{
	const bool fixedTest = state && (i_compatflags2 & COMPATF2_POINTONLINE);
	for (line_t& line : lines)
	{
		if (fixedTest)
		{
			line.flags |= ML_FIXEDSIDETEST;
		}
		else
		{
			line.flags &= ~ML_FIXEDSIDETEST;
		}
	}
}

int FLevelLocals::GetInfighting()
{
	if (flags2 & LEVEL2_TOTALINFIGHTING) return 1;
	if (flags2 & LEVEL2_NOINFIGHTING) return -1;
	// Without skill definitions (a game before MAPINFO was read) the
	// server's variable is the only rule.
	if (G_CurrentSkill() != nullptr) return G_SkillProperty(SKILLP_Infight);
	return *infighting;
}

void FLevelLocals::AirControlChanged()
{
	// At or below 1/256 a player has no more control in the air than the
	// original games gave, and keeps all his speed.
	if (aircontrol <= 1 / 256.)
	{
		airfriction = 1.0;
	}
	else
	{
		airfriction = aircontrol * -0.0941 + 1.0004;
	}
}

AActor* FLevelLocals::SelectActorFromTID(int tid, unsigned index, AActor* defactor)
{
	if (tid == 0)
	{
		return defactor;
	}
	unsigned found = 0;
	for (AActor* actor = TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == tid && found++ == index)
		{
			return actor;
		}
	}
	return nullptr;
}

void FLevelLocals::SetMusic()
{
	S_ChangeMusic(Music.GetChars(), musicorder, true);
}

void FLevelLocals::SetMusicVolume(float volume)
{
	MusicVolume = volume;
	I_SetMusicVolume(volume);
}

void FLevelLocals::SetInterMusic(const char* nextmap)
{
	if (info != nullptr && nextmap != nullptr)
	{
		if (const FMusicAndOrder* music = info->MapInterMusic.CheckKey(FName(nextmap)))
		{
			S_ChangeMusic(music->music.GetChars(), music->order, true);
			return;
		}
	}
	if (info != nullptr && info->InterMusic.IsNotEmpty())
	{
		S_ChangeMusic(info->InterMusic.GetChars(), info->InterMusicOrder, true);
		return;
	}
	S_ChangeMusic(gameinfo.intermissionMusic.GetChars(), gameinfo.intermissionOrder, true);
}


// Autosaver.

void DAutosaver::Tick()
{
	Net_WriteInt8(NETCMD_CHECKAUTOSAVE);
	Destroy();
}

DAutosaver* CreateAutosaver(FLevelLocals* level)
{
	DAutosaver* saver = Create<DAutosaver>();
	saver->Level = level;
	level->Thinkers.Link(saver, StatnumDefault);
	return saver;
}

// Height sectors that are not under water by their own flags: forced under
// water while the option is on.
CUSTOM_CVAR(Bool, forcewater, false, Archived | ServerInfo)
{
	if (gamestate != GS_LEVEL || ::Level == nullptr) return;
	for (sector_t& sec : ::Level->sectors)
	{
		sector_t* heightsec = sec.heightsec;
		if ((sec.MoreFlags & SECMF_IGNOREHEIGHTSEC) || heightsec == nullptr || (heightsec->MoreFlags & SECMF_UNDERWATER))
		{
			continue;
		}
		if (self) heightsec->MoreFlags |= SECMF_FORCEDUNDERWATER;
		else heightsec->MoreFlags &= ~SECMF_FORCEDUNDERWATER;
	}
}
