#include "simulation/actors/level_serialization.h"

#include <algorithm>
#include <cstring>

#include "console/cvars.h"
#include "console/printf.h"
#include "hud/status_bar.h"
#include "level/automap_base.h"
#include "level/game_serializer.h"
#include "world/weapon_slots.h"
#include "world/world_state.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "level/sky_setup.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/states/spot_state.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/movement/portal_coverage.h"
#include "textures/texture_serializer.h"
#include "textures/translation_serializer.h"
#include "utility/engine_errors.h"

namespace
{

constexpr int StatnumImpactDecal = 2;

// The settings of the savegame archive, looked up by name so that the level
// document does not depend on where they are declared.
bool SettingIsSet(const char* name)
{
	FBaseCVar* variable = FindCVar(name, nullptr);
	return variable != nullptr && FBaseCVar::ToBool(variable->GetGenericRep(ECVarType::Bool), ECVarType::Bool);
}

// Releases the document's translation data however the serialization ends.
struct TranslationDataGuard
{
	~TranslationDataGuard() { StaticClearSerializeTranslationsData(); }
};

// The loaded map's elements: each is written against its copy as loaded.
// Their counts were checked against the document before anything was read.
template<class T>
void SerializeElements(FSerializer& arc, const char* key, TArray<T>& elements, TArray<T>& loaded)
{
	if (!arc.BeginArray(key))
		return;
	const unsigned count = arc.isReading() ? std::min(arc.ArraySize(), elements.Size()) : elements.Size();
	for (unsigned i = 0; i < count; i++)
		::Serialize(arc, nullptr, elements[i], i < loaded.Size() && arc.isWriting() ? &loaded[i] : (T*)nullptr);
	arc.EndArray();
}

// An array the document stores with one entry per element of the level's
// own list: any other length belongs to another map.
void CheckStoredCount(FSerializer& arc, const char* key, unsigned expected)
{
	if (arc.isReading() && arc.GetSize(key) != int(expected))
		ThrowDifferentLevel();
}

void SerializeScrolls(FSerializer& arc, TArray<DVector2>& scrolls, unsigned sectorCount)
{
	if (arc.isWriting())
	{
		if (scrolls.Size() == 0 || !arc.BeginArray("scrolls"))
			return;
		for (DVector2& scroll : scrolls)
		{
			arc.BeginArray(nullptr);
			::Serialize(arc, nullptr, scroll.X, (double*)nullptr);
			::Serialize(arc, nullptr, scroll.Y, (double*)nullptr);
			arc.EndArray();
		}
		arc.EndArray();
		return;
	}
	const int stored = arc.GetSize("scrolls");
	// The scrollers index the accumulators by sector number.
	if (stored != 0 && stored != int(sectorCount))
		ThrowDifferentLevel();
	scrolls.Clear();
	if (stored == 0 || !arc.BeginArray("scrolls"))
		return;
	scrolls.Resize(unsigned(stored));
	for (DVector2& scroll : scrolls)
	{
		scroll = DVector2{};
		if (arc.BeginArray(nullptr))
		{
			::Serialize(arc, nullptr, scroll.X, (double*)nullptr);
			::Serialize(arc, nullptr, scroll.Y, (double*)nullptr);
			arc.EndArray();
		}
	}
	arc.EndArray();
}

// Portal indices are read before the portal lists they index, so they are
// checked once both are in.
void CheckPortalIndices(FLevelLocals& level)
{
	for (const line_t& line : level.lines)
	{
		if (line.portalindex != -1 && unsigned(line.portalindex) >= level.linePortals.Size())
			ThrowDifferentLevel();
	}
	for (const sector_t& sector : level.sectors)
	{
		for (int portal : sector.Portals)
		{
			if (portal != 0 && unsigned(portal) >= level.sectorPortals.Size())
				ThrowDifferentLevel();
		}
	}
}

}

namespace
{
// Against the spawn limits, which count the actors a level holds: every
// list, as a spawn counts them, not only the ticked ones a plain walk visits.
int CountLevelActors(FLevelLocals* level)
{
	int count = 0;
	for (int statnum = 0; statnum <= MaxStatnum; statnum++)
	{
		TThinkerIterator<AActor> iterator(level, statnum);
		while (iterator.Next() != nullptr)
			count++;
	}
	return count;
}
}


int CountImpactDecals(FLevelLocals* level)
{
	PClass* impactDecal = PClass::FindClass("ImpactDecal");
	if (impactDecal == nullptr)
		return 0;
	int count = 0;
	FThinkerIterator iterator(level, impactDecal, StatnumImpactDecal);
	while (iterator.Next() != nullptr)
		count++;
	return count;
}

void FLevelLocals::Serialize(FSerializer& arc, bool hubLoad)
{
	TranslationDataGuard translationGuard;

	uint8_t checksum[16];
	memcpy(checksum, md5, sizeof(checksum));
	if (arc.isReading() && arc.GetSize("checksum") != int(sizeof(checksum)))
		ThrowDifferentLevel();
	if (arc.BeginArray("checksum"))
	{
		for (uint8_t& byte : checksum)
			::Serialize(arc, nullptr, byte, (uint8_t*)nullptr);
		arc.EndArray();
	}
	if (arc.isReading())
	{
		if (arc.GetSize("linedefs") != int(lines.Size()) || arc.GetSize("sidedefs") != int(sides.Size())
			|| arc.GetSize("sectors") != int(sectors.Size()) || arc.GetSize("polyobjs") != int(Polyobjects.Size())
			|| memcmp(checksum, md5, sizeof(checksum)) != 0)
		{
			ThrowDifferentLevel();
		}
	}

	::Serialize(arc, "saveversion", SaveVersion, (int*)nullptr);
	StaticSerializeTranslations(arc);

	if (arc.isReading())
	{
		Thinkers.DestroyAllThinkers(true);
		interpolator.ClearInterpolations();
		arc.ReadObjects(hubLoad);
		if (arc.mObjectErrors > 0)
			I_Error("Failed to load savegame");
	}

	::Serialize(arc, "multiplayer", multiplayer, (bool*)nullptr);
	::Serialize(arc, "flags", flags, (uint32_t*)nullptr);
	::Serialize(arc, "flags2", flags2, (uint32_t*)nullptr);
	::Serialize(arc, "flags3", flags3, (uint32_t*)nullptr);
	::Serialize(arc, "fadeto", fadeto, (uint32_t*)nullptr);
	::Serialize(arc, "skyspeed1", skyspeed1, (float*)nullptr);
	::Serialize(arc, "skyspeed2", skyspeed2, (float*)nullptr);
	::Serialize(arc, "found_secrets", found_secrets, (int*)nullptr);
	::Serialize(arc, "found_items", found_items, (int*)nullptr);
	::Serialize(arc, "killed_monsters", killed_monsters, (int*)nullptr);
	::Serialize(arc, "total_secrets", total_secrets, (int*)nullptr);
	::Serialize(arc, "total_items", total_items, (int*)nullptr);
	::Serialize(arc, "total_monsters", total_monsters, (int*)nullptr);
	::Serialize(arc, "gravity", gravity, (double*)nullptr);
	::Serialize(arc, "aircontrol", aircontrol, (double*)nullptr);
	::Serialize(arc, "teamdamage", teamdamage, (double*)nullptr);
	::Serialize(arc, "maptime", maptime, (int*)nullptr);
	// A hub level re-entered in the same game keeps the game's running total.
	int storedTotalTime = totaltime;
	::Serialize(arc, "totaltime", storedTotalTime, (int*)nullptr);
	if (arc.isReading() && !hubLoad)
		totaltime = storedTotalTime;
	::Serialize(arc, "skytexture1", skytexture1, (FTextureID*)nullptr);
	::Serialize(arc, "skytexture2", skytexture2, (FTextureID*)nullptr);
	::Serialize(arc, "fogdensity", fogdensity, (int*)nullptr);
	::Serialize(arc, "outsidefogdensity", outsidefogdensity, (int*)nullptr);
	::Serialize(arc, "skyfog", skyfog, (int*)nullptr);
	::Serialize(arc, "deathsequence", deathsequence, (FName*)nullptr);
	::Serialize(arc, "bodyqueslot", bodyqueslot, (int*)nullptr);
	unsigned storedSpawnIndex = unsigned(spawnindex);
	::Serialize(arc, "spawnindex", storedSpawnIndex, (unsigned*)nullptr);
	spawnindex = int(storedSpawnIndex);
	if (arc.BeginArray("bodyque"))
	{
		const unsigned count = arc.isReading() ? std::min(arc.ArraySize(), 32u) : 32u;
		for (unsigned i = 0; i < count; i++)
			arc(nullptr, bodyque[i]);
		arc.EndArray();
	}
	::Serialize(arc, "corpsequeue", corpsequeue, (TArray<AActor*>*)nullptr);
	DSpotState* spotState = arc.isWriting() ? GetSpotState(this, false) : nullptr;
	arc("spotstate", spotState);
	if (arc.isReading())
		SetSpotState(this, spotState);
	arc("fragglethinker", fragglethinker);
	arc("acsthinker", acsthinker);
	Behaviors.SerializeModuleStates(arc);
	SerializeScrolls(arc, scrolls, sectors.Size());
	arc("automap", automap);
	interpolator.Serialize(arc, "interpolator");
	::Serialize(arc, "frozenstate", frozenstate, (uint32_t*)nullptr);
	arc("visualthinkerhead", visualthinkerhead);

	if (arc.isReading())
	{
		InitSkyMap(this);
		AirControlChanged();
	}

	SetCompatLineOnSide(false);
	SerializeElements(arc, "linedefs", lines, loadlines);
	SetCompatLineOnSide(true);
	SerializeElements(arc, "sidedefs", sides, loadsides);
	SerializeElements(arc, "sectors", sectors, loadsectors);
	P_SerializeHealthGroups(this, arc);
	// Sectors name their sound zone by its position in this list.
	CheckStoredCount(arc, "zones", Zones.Size());
	::Serialize(arc, "zones", Zones, (TArray<zone_t>*)nullptr);
	::Serialize(arc, "lineportals", linePortals, (TArray<FLinePortal>*)nullptr);
	::Serialize(arc, "sectorportals", sectorPortals, (TArray<FSectorPortal>*)nullptr);
	if (arc.isReading())
	{
		CheckPortalIndices(*this);
		FinalizePortals();
	}

	arc("firstevent", localEventManager.FirstEventHandler);
	arc("lastevent", localEventManager.LastEventHandler);
	if (arc.isReading())
		localEventManager.CallOnRegister();

	Thinkers.SerializeThinkers(arc, hubLoad);
	SerializeElements(arc, "polyobjs", Polyobjects, Polyobjects);
	SerializeSubsectors(arc, "subsectors");
	if (StatusBar != nullptr) StatusBar->SerializeMessages(arc);
	canvasTextureInfo.Serialize(arc);
	SerializePlayers(arc, hubLoad);
	SerializeSounds(arc);
	arc("sndseqlisthead", sndseqlisthead);

	if (arc.isReading())
	{
		for (sector_t& sector : sectors)
			P_Recalculate3DFloors(&sector);
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && players[i].mo != nullptr)
				FWeaponSlots::SetupWeaponSlots(players[i].mo);
		}
		for (DStaticEventHandler* handler = localEventManager.FirstEventHandler; handler != nullptr; handler = handler->next)
			handler->owner = &localEventManager;
		RecreateAllAttachedLights();
		InitPortalGroups(this);
		ImpactDecalCount = CountImpactDecals(this);
		ActorCount = CountLevelActors(this);
		// Whether hidden lines show depends on the loaded lines' flags, which
		// the automap counted for the level as it was built, not as saved.
		auto* map = automap != nullptr && !(automap->Flags & FlagDestroyed) ? dynamic_cast<DAutomapBase*>(automap) : nullptr;
		if (map != nullptr)
			map->UpdateShowAllLines();
	}
}

void FLevelLocals::SnapshotLevel()
{
	if (info == nullptr)
		return;
	info->Snapshot.Clean();
	if (!info->isValid())
		return;
	FDoomSerializer arc(this);
	if (!arc.OpenWriter(SettingIsSet("save_formatted")))
		return;
	SaveVersion = CurrentSaveVersion;
	Serialize(arc, false);
	static_cast<FileSys::FCompressedBuffer&>(info->Snapshot) = arc.GetCompressedOutput();
	// The pool strings the snapshot's scripts and variables hold must outlive
	// the level until it is entered again.
	Behaviors.LockLevelVarStrings(levelnum);
}

void FLevelLocals::UnSnapshotLevel(bool hubLoad)
{
	if (info == nullptr || info->Snapshot.mBuffer == nullptr)
		return;
	if (info->isValid())
	{
		FDoomSerializer arc(this);
		if (!arc.OpenReader(&info->Snapshot))
			I_Error("Failed to load savegame");
		Serialize(arc, hubLoad);
		fromsnapshot = true;
		Behaviors.UnlockLevelVarStrings(levelnum);

		// Bodies the players left behind in this level go; a morphed
		// player's own body waits as its morph's alternative.
		TArray<AActor*> strayPawns;
		TThinkerIterator<AActor> iterator(this);
		while (AActor* actor = iterator.Next())
		{
			if (!IsPlayerPawn(actor))
				continue;
			bool kept = false;
			for (int i = 0; i < MAXPLAYERS && !kept; i++)
			{
				AActor* pawn = playeringame[i] ? players[i].mo : nullptr;
				kept = pawn != nullptr && (actor == pawn || actor == pawn->alternative.Get());
			}
			if (!kept)
				strayPawns.Push(actor);
		}
		for (AActor* pawn : strayPawns)
			pawn->Destroy();
		arc.Close();
	}
	info->Snapshot.Clean();
}
