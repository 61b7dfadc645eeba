// Level set-up and tear-down: the sequence around one map load, the play
// code's start-up and shut-down, and the console commands that inspect the
// loaded geometry.
#include "game/flow/level_setup.h"

#include "simulation/actors/player_spawn.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "common/audio/music/music.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "game/flow/new_game.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "game/network/network.h"
#include "level/gamedefs/game_info.h"
#include "common/audio/sound/level_sounds.h"
#include "game/display/announcer.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "level/events.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "simulation/specials/dialogues/conversations.h"
#include "level/sound_sequences.h"
#include "level/terrain.h"
#include "render/scene/level_render_data.h"
#include "render/scene/renderer_setup.h"
#include "render/scene/software_entry.h"
#include "render/scene/sprite_definitions.h"
#include "render/scene/view_setup.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/touching_lists.h"
#include "ui/automap/automap.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "utility/clock.h"
#include "world/actor.h"
#include "world/player.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "draw2d/video.h"

CVAR(Bool, precache, true, Archived | GlobalSection)

namespace
{

constexpr uint32_t LEVEL_STARTLIGHTNING = 0x1000000;
constexpr uint32_t LEVEL2_RANDOMPLAYERSTARTS = 0x1;
constexpr uint32_t LEVEL2_PRERAISEWEAPON = 0x80;
constexpr int DF2_NOCOUNTENDMONST = 0x4000000;
constexpr int StaticInitSpecial = 190;
constexpr int PRECACHE_ALL_SIDES = 255;

bool Reentered(const FLevelLocals* level)
{
	return savegamerestore || (level->info != nullptr && level->info->Snapshot.mBuffer != nullptr && level->info->isValid());
}

void PlaceAtPickedStart(FLevelLocals* level, int playernum)
{
	FPlayerStart* start = level->PickPlayerStart(playernum, 0);
	level->SpawnPlayer(start, playernum, (level->flags2 & LEVEL2_PRERAISEWEAPON) ? SPF_WEAPONFULLYUP : 0);
}

void AddHit(TArray<uint8_t>& hits, FTextureID texture, uint8_t weight)
{
	if (!texture.isValid() || unsigned(texture.GetIndex()) >= hits.Size()) return;
	hits[unsigned(texture.GetIndex())] |= weight;
}

}

// The hit list of the textures the level shows: plane and sky textures of
// the sectors, wall textures of the sides, the level's skies and the named
// precache textures, each with the weight the renderers sort by.
TArray<uint8_t> P_PrecacheHits(FLevelLocals* level, TArray<PClass*>& classes)
{
	TArray<uint8_t> hits;
	hits.Resize(unsigned(std::max(TexMan.NumTextures(), 0)));
	for (uint8_t& hit : hits) hit = 0;

	classes.Clear();
	auto addClass = [&classes](PClass* cls) {
		if (cls != nullptr && classes.Find(cls) == classes.Size()) classes.Push(cls);
	};
	TThinkerIterator<AActor> actors(level);
	while (AActor* actor = actors.Next()) addClass(actor->GetClass());
	for (const FName& name : gameinfo.PrecachedClasses) addClass(PClass::FindClass(name));
	if (level->info != nullptr)
	{
		for (const FName& name : level->info->PrecacheClasses) addClass(PClass::FindClass(name));
	}

	for (int i = int(level->sectors.Size()) - 1; i >= 0; i--)
	{
		const sector_t& sec = level->sectors[unsigned(i)];
		AddHit(hits, sec.GetTexture(sector_t::floor), 2);
		AddHit(hits, sec.GetTexture(sector_t::ceiling), 2);
		for (int plane = 0; plane < 2; plane++)
		{
			AddHit(hits, sec.planes[plane].skyTexture[0], 1);
			AddHit(hits, sec.planes[plane].skyTexture[1], 1);
		}
	}
	for (int i = int(level->sides.Size()) - 1; i >= 0; i--)
	{
		const side_t& side = level->sides[unsigned(i)];
		const line_t* line = side.linedef;
		const bool allSides = line != nullptr && line->special == StaticInitSpecial && line->args[1] == PRECACHE_ALL_SIDES
			&& line->sidedef[0] == &side;
		const uint8_t outer = allSides ? 5 : 1;
		AddHit(hits, side.GetTexture(side_t::top), outer);
		AddHit(hits, side.GetTexture(side_t::bottom), outer);
		AddHit(hits, side.GetTexture(side_t::mid), 1);
	}
	AddHit(hits, level->skytexture1, 4);
	AddHit(hits, level->skytexture2, 4);
	for (const FString& name : gameinfo.PrecachedTextures)
	{
		AddHit(hits, TexMan.CheckForTexture(name.GetChars(), ETextureType::Wall), 1);
	}
	if (level->info != nullptr)
	{
		for (const FString& name : level->info->PrecacheTextures)
		{
			AddHit(hits, TexMan.CheckForTexture(name.GetChars(), ETextureType::Wall), 1);
		}
	}
	return hits;
}

namespace
{

void PrecacheTextures(FLevelLocals* level)
{
	TArray<PClass*> classes;
	TArray<uint8_t> hits = P_PrecacheHits(level, classes);
	// The software renderer draws from pixels of its own.
	if (vid_rendermode != 4 && SWRenderer != nullptr)
	{
		SWRenderer->Precache(hits, classes);
		return;
	}
	hw_PrecacheTexture(hits, classes);
}

}

void P_RespawnAtDeathmatchStarts(FLevelLocals* level)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		AActor* old = players[i].mo;
		if (!playeringame[i] || old == nullptr || (old->flags & MF_FRIENDLY)) continue;
		level->DeathMatchSpawnPlayer(i);
		old->Destroy();
	}
}

void P_UncountEndSectorMonsters(FLevelLocals* level)
{
	TThinkerIterator<AActor> it(level);
	while (AActor* actor = it.Next())
	{
		if (!(actor->flags & MF_COUNTKILL)) continue;
		const subsector_t* sub = level->PointInSubsector(actor->pos.X, actor->pos.Y);
		const sector_t* sec = sub != nullptr ? sub->sector : nullptr;
		// Both bits mark a damaging sector whose monsters cannot be expected
		// to die (the exit sector of an end-of-game map).
		if (sec != nullptr && sec->damageamount >= 1 && (sec->Flags & SECF_ENDGODMODE) && (sec->Flags & SECF_ENDLEVEL))
		{
			actor->ClearCounters();
		}
	}
}

void P_SetupLevel(FLevelLocals* level, int position, bool newGame)
{
	level->ShaderStartTime = I_msTimeFS();
	level->maptype = MAPTYPE_UNKNOWN;

	if (!savegamerestore)
	{
		level->SetMusicVolume(level->MusicVolume);
		for (player_t& player : players)
		{
			player.killcount = player.secretcount = player.itemcount = 0;
		}
	}
	for (player_t& player : players) player.mo = nullptr;

		if (consoleplayer >= 0 && consoleplayer < MAXPLAYERS) players[consoleplayer].viewheight = FLT_MAX;

	S_Start();
	S_ResetMusic();
	if (!Reentered(::Level)) ::Level->SetMusic();
	C_MidPrint(nullptr, nullptr);

	P_FreeLevelData(true);

	std::unique_ptr<MapData> map(P_OpenMapData(level->MapName.GetChars(), true, loadingMapOrigin));
	if (map == nullptr) I_Error("Unable to open map '%s'\n", level->MapName.GetChars());

	level->localEventManager.InitStaticHandlers(level, true);
	map->GetChecksum(level->md5);
	level->lumpnum = map->lumpnum;
	if (newGame) level->localEventManager.NewGame();

	{
		MapLoader loader(level);
		loader.LoadLevel(map.get(), level->MapName.GetChars(), position);
		map.reset();
	}

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i]) continue;
		player_t& player = players[i];
		if (deathmatch != 0)
		{
			player.mo = nullptr;
			level->DeathMatchSpawnPlayer(i);
		}
		else if (level->flags2 & LEVEL2_RANDOMPLAYERSTARTS)
		{
			player.mo = nullptr;
			PlaceAtPickedStart(level, i);
		}
		else if (newGame && player.playerstate == PST_ENTER && player.mo == nullptr)
		{
			PlaceAtPickedStart(level, i);
		}
	}

	if (level->deathmatchstarts.Size() > 0) P_RespawnAtDeathmatchStarts(level);
	if (dmflags2 & DF2_NOCOUNTENDMONST) P_UncountEndSectorMonsters(level);

	T_PreprocessScripts(level);
	P_ClearParticles(level);

	if (precache)
	{
		if (!demoplayback) PrecacheTextures(level);
		S_PrecacheLevel(level);
	}

	if (deathmatch != 0) AnnounceGameStart();

	level->loadsectors = level->sectors;
	level->loadlines = level->lines;
	level->loadsides = level->sides;

	if (DAutomap* automap = AM_Create(level))
	{
		level->automap = automap;
		automap->LevelInit();
	}
	level->SetCompatLineOnSide(true);

	if (level->flags & LEVEL_STARTLIGHTNING) level->StartLightning();

	level->flags3 |= LEVEL3_LIGHTCREATED;
	TThinkerIterator<AActor> lights(level);
	while (AActor* actor = lights.Next()) actor->SetDynamicLights();
}

void P_FreeLevelData(bool fullgc)
{
	R_FreePastViewers();
	FLevelLocals* level = ::Level;
	if (level == nullptr) return;
	// The sequences' sounds end with the level, without their stop sounds.
	SN_StopAllSequences(level);
	// The pages go with the level: no menu may show one any longer.
	P_FreeStrifeConversations();
	level->ClearLevelData(fullgc);
	if (level->automap != nullptr) level->automap->Destroy();
	level->automap = nullptr;
	level->Behaviors.UnloadModules();
	// The touching lists of sector and line portals are keyed by the records
	// just freed; a stale key would hand a new level's record an old list.
	P_ClearTouchingSideTables();
	DeleteLevelMesh(level);
	DeleteLevelAABBTree(level);
}

void P_Init()
{
	P_InitEffects();
	P_InitTerrainTypes();
	P_InitKeyMessages();
	R_InitSprites();
}

void P_Shutdown()
{
	if (::Level != nullptr)
	{
		::Level->Thinkers.NormalLists[StatnumPersistent].DestroyThinkers();
		::Level->Thinkers.FreshLists[StatnumPersistent].DestroyThinkers();
	}
	P_FreeLevelData(true);
	staticEventManager.Shutdown();
	ST_Clear();
	for (player_t& player : players)
	{
		player.DestroyPSprites();
	}
}

// ---------------------------------------------------------------------------
// Commands

CCMD(dumpgeometry)
{
	FLevelLocals* level = ::Level;
	if (level == nullptr) return;
	Printf("Geometry for %s\n", level->MapName.GetChars());
	for (const sector_t& sec : level->sectors)
	{
		Printf(PRINT_LOG, "Sector %d\n", sec.sectornum);
		for (const subsector_t* sub : sec.subsectors)
		{
			Printf(PRINT_LOG, "    Subsector %d - real sector = %d - %s\n", sub->subsectornum,
				sub->sector != nullptr ? sub->sector->sectornum : -1, (sub->hacked & 1) ? "hacked" : "");
			for (uint32_t k = 0; k < sub->numlines; k++)
			{
				const seg_t& seg = sub->firstline[k];
				if (seg.linedef != nullptr)
				{
					Printf(PRINT_LOG, "      (%4.4f, %4.4f), (%4.4f, %4.4f) - seg %d, linedef %d, side %d", seg.v1->fX(),
						seg.v1->fY(), seg.v2->fX(), seg.v2->fY(), seg.segnum, seg.linedef->Index(),
						seg.linedef->sidedef[0] != seg.sidedef);
				}
				else
				{
					Printf(PRINT_LOG, "      (%4.4f, %4.4f), (%4.4f, %4.4f) - seg %d, miniseg", seg.v1->fX(), seg.v1->fY(),
						seg.v2->fX(), seg.v2->fY(), seg.segnum);
				}
				if (seg.PartnerSeg != nullptr)
				{
					const subsector_t* partnerSub = seg.PartnerSeg->Subsector;
					Printf(PRINT_LOG, ", back sector = %d, real back sector = %d",
						partnerSub != nullptr && partnerSub->render_sector != nullptr ? partnerSub->render_sector->sectornum : -1,
						seg.PartnerSeg->frontsector != nullptr ? seg.PartnerSeg->frontsector->sectornum : -1);
				}
				else if (seg.backsector != nullptr)
				{
					Printf(PRINT_LOG, ", back sector = %d (no partnerseg)", seg.backsector->sectornum);
				}
				Printf(PRINT_LOG, "\n");
			}
		}
	}
}

CCMD(listmapsections)
{
	FLevelLocals* level = ::Level;
	if (level == nullptr) return;
	Printf("Map sections for %s:\n", level->MapName.GetChars());
	for (int section = 0; section < 100; section++)
	{
		for (const subsector_t& sub : level->subsectors)
		{
			if (sub.mapsection != section) continue;
			// A subsector that starts with a miniseg names no line: -1.
			const line_t* line = sub.firstline != nullptr ? sub.firstline->linedef : nullptr;
			Printf("Mapsection %d, sector %d, line %d\n", section,
				sub.render_sector != nullptr ? sub.render_sector->sectornum : -1, line != nullptr ? line->Index() : -1);
			break;
		}
	}
}
