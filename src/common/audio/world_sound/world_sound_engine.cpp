// What the sound engine asks of the running game: which actors may start
// sounds, where actors, sectors, polyobjects and points are heard from, the
// level's sounds and the players' own; and, after each batch of tics, the
// listener at the console player's camera and one step of the level's sound
// sequences.

#include "common/audio/world_sound/world_sound_engine.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/player_sounds.h"
#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/polyobjects.h"
#include "level/sound_sequences.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "world/actor_hooks.h"
#include "simulation/specials/movers/sector_queries.h"
#include "world/actor.h"
#include "utility/printf.h"
#include "world/player.h"
#include "world/user_info.h"
#include "world/world_state.h"
#include "level/level_object.h"

namespace
{

// compatflags bits read here.
constexpr int CompatSilentPickup = 0x8;
constexpr int CompatSoundSlots = 0x20;
constexpr uint32_t CompatSectorSounds = 0x40000;

AActor* ListenerActor()
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return nullptr;
	AActor* camera = players[consoleplayer].camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed))
	{
		players[consoleplayer].camera = nullptr;
		return nullptr;
	}
	return camera;
}

// A sector's sound: from its centre, or with ChanArea from where the
// listener is when inside it, else from its nearest edge, at a height that
// follows the plane the channel stands for.
void SectorSoundPosition(const sector_t* sector, int channel, EChanFlags flags, const DVector2& listener,
	float listenerHeight, TVector3<float>* position)
{
	if (!(flags & ChanArea))
	{
		*position = TVector3<float>(float(sector->centerspot.X), listenerHeight, float(sector->centerspot.Y));
		return;
	}
	DVector2 point;
	const FLevelLocals* level = sector->Level;
	if (level != nullptr && (level->i_compatflags & CompatSectorSounds))
	{
		point = sector->centerspot;
	}
	else
	{
		const subsector_t* inside = level != nullptr ? level->PointInSubsector(listener.X, listener.Y) : nullptr;
		if (inside != nullptr && inside->sector == sector)
			point = listener;
		else
			sector->ClosestPoint(listener, point);
	}
	const double floor = sector->floorplane.ZatPoint(point.X, point.Y);
	const double ceiling = sector->ceilingplane.ZatPoint(point.X, point.Y);
	double height = listenerHeight;
	switch (channel)
	{
	case 1:
		height = std::min(floor, double(listenerHeight));
		break;
	case 2:
		height = std::max(ceiling, double(listenerHeight));
		break;
	case 4:
		height = std::clamp(double(listenerHeight), floor, std::max(floor, ceiling));
		break;
	default:
		break;
	}
	*position = TVector3<float>(float(point.X), float(height), float(point.Y));
}

// A polyobject's sound comes from its side nearest to the listener.
void PolyobjSoundPosition(const FPolyObj* poly, const DVector2& listener, float listenerHeight,
	TVector3<float>* position)
{
	DVector2 best;
	side_t* nearest = nullptr;
	poly->ClosestPoint(listener, best, &nearest);
	if (nearest == nullptr) best = poly->CenterSpot;
	const sector_t* sector = nearest != nullptr ? nearest->sector : nullptr;
	double height = listenerHeight;
	if (sector != nullptr)
	{
		const double floor = sector->floorplane.ZatPoint(listener.X, listener.Y);
		const double ceiling = sector->ceilingplane.ZatPoint(listener.X, listener.Y);
		height = std::clamp(height, floor, std::max(floor, ceiling));
	}
	*position = TVector3<float>(float(best.X), float(height), float(best.Y));
}

// The portal group a source is in; -1 when it has none to tell.
int SourceGroup(int type, const void* source, const float point[3])
{
	switch (type)
	{
	case SourceUnattached:
	{
		const subsector_t* inside = Level != nullptr ? Level->PointInSubsector(point[0], point[2]) : nullptr;
		return inside != nullptr && inside->sector != nullptr ? inside->sector->PortalGroup : -1;
	}
	case SourceActor:
	{
		const auto* actor = static_cast<const AActor*>(source);
		return actor->Sector != nullptr ? actor->Sector->PortalGroup : -1;
	}
	case SourceSector:
		return static_cast<const sector_t*>(source)->PortalGroup;
	case SourcePolyobj:
	{
		const auto* poly = static_cast<const FPolyObj*>(source);
		return poly->CenterSubsector != nullptr && poly->CenterSubsector->sector != nullptr
			? poly->CenterSubsector->sector->PortalGroup
			: -1;
	}
	default:
		return -1;
	}
}

// A source in another portal group than the listener's is heard through
// the linked portals: its position moves by the offset between the groups,
// and the sector and polyobject sounds measure from the listener as seen
// from the source's group.
bool WorldPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
	TVector3<float>* position, TVector3<float>* velocity)
{
	const AActor* camera = ListenerActor();
	// Sound coordinates: map X, height, map Y.
	if (camera != nullptr)
		*position = TVector3<float>(float(camera->pos.X), float(camera->pos.Z), float(camera->pos.Y));
	else
		*position = TVector3<float>(0, 0, 0);
	*velocity = TVector3<float>(0, 0, 0);
	const float listenerHeight = position->Y;
	if (type == SourceUnattached ? point == nullptr : source == nullptr) return false;
	const int listenerGroup = camera != nullptr && camera->Sector != nullptr ? camera->Sector->PortalGroup : 0;
	const int sourceGroup = SourceGroup(type, source, point);
	const DVector2 offset = Level != nullptr && sourceGroup >= 0 && sourceGroup != listenerGroup
		? Level->Displacement(listenerGroup, sourceGroup)
		: DVector2();
	const DVector2 seenListener(position->X + offset.X, position->Z + offset.Y);
	switch (type)
	{
	case SourceUnattached:
		*position = TVector3<float>(point[0], point[1], point[2]);
		break;
	case SourceActor:
	{
		const auto* actor = static_cast<const AActor*>(source);
		*position = TVector3<float>(float(actor->pos.X), float(actor->pos.Z), float(actor->pos.Y));
		// Map units per tic to per second.
		*velocity = TVector3<float>(float(actor->Vel.X), float(actor->Vel.Z), float(actor->Vel.Y)) * 35.f;
		break;
	}
	case SourceSector:
		SectorSoundPosition(static_cast<const sector_t*>(source), channel, flags, seenListener, listenerHeight,
			position);
		break;
	case SourcePolyobj:
		PolyobjSoundPosition(static_cast<const FPolyObj*>(source), seenListener, listenerHeight, position);
		break;
	default:
		return false;
	}
	position->X -= float(offset.X);
	position->Z -= float(offset.Y);
	if ((flags & ChanListenerZ) && camera != nullptr) position->Y = listenerHeight;
	return true;
}

}

void S_UpdateCameraSounds()
{
	S_UpdateSounds(ListenerActor());
}

void S_UpdateSounds(AActor* listener)
{
	if (GlobalSoundEngine == nullptr) return;
	SoundListener& record = GlobalSoundEngine->Listener();
	if (listener != nullptr)
	{
		record.position = TVector3<float>(float(listener->pos.X), float(listener->pos.Z), float(listener->pos.Y));
		record.velocity = TVector3<float>(0, 0, 0);
		record.angle = float(listener->Angles.Yaw.Degrees() * M_PI / 180.0);
		record.underwater = listener->waterlevel == 3;
		record.valid = true;
		record.Environment = nullptr;
		if (listener->Sector != nullptr && Level != nullptr && listener->Sector->ZoneNumber < Level->Zones.Size())
		{
			record.Environment = Level->Zones[listener->Sector->ZoneNumber].Environment;
		}
		record.ListenerObject = listener;
	}
	else
	{
		record = SoundListener {};
	}
	SN_UpdateActiveSequences(Level);
	GlobalSoundEngine->UpdateSounds(Level != nullptr ? Level->time : 0);
}

void WorldSoundEngine::CalcPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
	FSoundID soundId, TVector3<float>* position, TVector3<float>* velocity, FSoundChan* channelRecord)
{
	if (position == nullptr) return;
	if (WorldPosVel(type, source, point, channel, flags, position, velocity)) return;
	DoomSoundEngine::CalcPosVel(type, source, point, channel, flags, soundId, position, velocity, channelRecord);
}

bool WorldSoundEngine::ValidatePosVel(int type, const void* source, const TVector3<float>& position,
	const TVector3<float>& velocity)
{
	if (type != SourceActor) return true;
	auto invalid = [](const TVector3<float>& vector, float limit) {
		return fabsf(vector.X) > limit || fabsf(vector.Y) > limit || fabsf(vector.Z) > limit;
	};
	// Beyond the map's coordinate range, or moving faster than anything in
	// a map can: a broken actor, whose sound would only be noise.
	const bool badPosition = invalid(position, 1048576.f);
	const bool badVelocity = invalid(velocity, 73400320.f);
	const char* className = source != nullptr ? static_cast<const AActor*>(source)->GetClass()->TypeName() : nullptr;
	auto report = [&](const char* what, const TVector3<float>& vector) {
		Printf("\x1cGInvalid sound %s \x1cJ(%f, %f, %f)", what, vector.X, vector.Z, vector.Y);
		if (className != nullptr)
			Printf("\x1cG for actor of class \x1cJ%s\n", className);
		else
			Printf("\n");
	};
	if (badPosition) report("position", position);
	if (badVelocity) report("velocity", velocity);
	return !badPosition && !badVelocity;
}

int WorldSoundEngine::GameFamily()
{
	// Chex Quest plays the Doom definitions.
	return gameinfo.gametype == GAME_Chex ? int(GAME_Doom) : gameinfo.gametype;
}

int WorldSoundEngine::GenderOf(const char* word)
{
	return D_GenderToInt(word);
}

bool WorldSoundEngine::ActorMayPlay(AActor* actor, EChanFlags flags)
{
	if (actor == nullptr || (actor->Flags & FlagDestroyed)) return false;
	if (actor->Level != Level) return false;
	if ((flags & ChanMaybeLocal) && (compatflags & CompatSilentPickup) && actor != Listener().ListenerObject)
	{
		return false;
	}
	return true;
}

bool WorldSoundEngine::SoundSlotsCompat()
{
	return (compatflags & CompatSoundSlots) != 0;
}

bool WorldSoundEngine::SourceInCurrentLevel(int type, const void* source)
{
	if (type == SourceSector) return static_cast<const sector_t*>(source)->Level == Level;
	if (type == SourcePolyobj) return static_cast<const FPolyObj*>(source)->Level == Level;
	return true;
}

bool WorldSoundEngine::LevelSoundDefinitions(FString& sndinfo, FString& sndseq)
{
	if (Level == nullptr || Level->info == nullptr || Level->info == &DefaultLevelInfo) return false;
	sndinfo = Level->info->SoundInfo;
	sndseq = Level->info->SndSeq;
	return true;
}

// A player's sounds follow the player's own sound class and gender; every
// other actor, and a player without a class of its own, sounds like the
// player class "player" (Hexen's first class is "fighter").
FSoundID WorldSoundEngine::FindSkinnedSound(const void* source, FSoundID templateSound)
{
	const auto* actor = static_cast<const AActor*>(source);
	const char* defaultClass = gameinfo.gametype == GAME_Hexen ? "fighter" : "player";
	if (actor == nullptr || actor->player == nullptr) return S_LookupPlayerSound(defaultClass, 0, templateSound);
	const player_t* player = actor->player;
	const char* soundClass = player->SoundClass.IsNotEmpty() ? player->SoundClass.GetChars() : defaultClass;
	return S_LookupPlayerSound(soundClass, player->userinfo.GetGender(), templateSound);
}

// The level's actors say which sounds they use (their script's
// MarkPrecacheSounds); the game's and the level's precache lists add what no
// actor names.
bool WorldSoundEngine::MarkLevelSounds(FLevelLocals* level)
{
	if (level == nullptr || level != Level) return false;
	static FActorHook markPrecacheSounds("MarkPrecacheSounds");
	TThinkerIterator<AActor> actors(level);
	while (AActor* actor = actors.Next())
	{
		markPrecacheSounds.Call(actor, nullptr, 0, nullptr, 0);
	}
	for (const int id : gameinfo.PrecachedSounds) MarkUsed(FSoundID(id));
	if (level->info != nullptr)
	{
		for (const int id : level->info->PrecacheSounds) MarkUsed(FSoundID(id));
	}
	return true;
}

// A savegame channel's source: an actor by object, a sector or polyobject by
// its number in the level.
void WorldSoundEngine::SerializeSource(FSerializer& arc, int type, const void*& source)
{
	switch (type)
	{
	case SourceActor:
	{
		DObject* actor = const_cast<AActor*>(static_cast<const AActor*>(source));
		::Serialize(arc, "actor", actor, nullptr);
		source = dynamic_cast<AActor*>(actor);
		break;
	}
	case SourceSector:
	{
		sector_t* sector = const_cast<sector_t*>(static_cast<const sector_t*>(source));
		::Serialize(arc, "sector", sector, nullptr);
		source = sector;
		break;
	}
	case SourcePolyobj:
	{
		FPolyObj* poly = const_cast<FPolyObj*>(static_cast<const FPolyObj*>(source));
		::Serialize(arc, "poly", poly, nullptr);
		source = poly;
		break;
	}
	default:
		break;
	}
}
