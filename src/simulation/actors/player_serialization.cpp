// The player record's savegame form, and the players of the level document:
// each player in the game with its name, matched by name (or slot order) to
// the players of the game that reads the document, and the players the
// document does not hold spawned at their starts (FLevelLocals::
// SerializePlayers and its companions).

#include <algorithm>
#include <memory>
#include <vector>

#include "world/tic_command.h"
#include "world/user_info.h"
#include "objects/serializer.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/level_serialization.h"
#include "simulation/actors/player_classes.h"
#include "console/cvars.h"
#include "level/level_document.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "simulation/actors/player_spawn.h"
#include "simulation/actors/player_starts.h"
#include "simulation/actors/skin_choice.h"
#include "world/skins.h"
#include "simulation/movement/bots/bots.h"
#include "utility/printf.h"
#include "world/world_state.h"

namespace
{

// The player record's object references: the class each field holds, looked
// up by name, as most are script classes. Only the pending weapon means "no
// change" by the marker, and a player in the game has a body.
struct FPlayerReference
{
	const char* key;
	const char* className;
	bool noChange = false;
	bool required = false;
};

enum EPlayerReference
{
	RefMo,
	RefCamera,
	RefReadyWeapon,
	RefPendingWeapon,
	RefPoisoner,
	RefAttacker,
	RefPremorphWeapon,
	RefBot,
	RefConversationNPC,
	RefConversationPC,
	RefPSprites,
	RefMusinfoActor,
	PlayerReferenceCount
};

const FPlayerReference PlayerReferences[PlayerReferenceCount] = {
	{ "mo", "PlayerPawn", false, true },
	{ "camera", "Actor" },
	{ "readyweapon", "Weapon" },
	{ "pendingweapon", "Weapon", true },
	{ "poisoner", "Actor" },
	{ "attacker", "Actor" },
	{ "premorphweapon", "Weapon" },
	{ "bot", "Bot" },
	{ "conversionnpc", "Actor" },
	{ "conversionpc", "Actor" },
	{ "psprites", "PSprite" },
	{ "musinfoactor", "Actor" },
};

FReferenceField FieldOf(const FPlayerReference& reference)
{
	return { PClass::FindClass(FName(reference.className)), reference.noChange, reference.required };
}

template<class T>
void SerializeObject(FSerializer& arc, EPlayerReference which, T*& object)
{
	const FPlayerReference& reference = PlayerReferences[which];
	DObject* held = object;
	SerializeReference(arc, reference.key, held, FieldOf(reference));
	object = static_cast<T*>(held);
}

}

FString CheckStoredPlayers(FSerializer& arc)
{
	TArray<PClass*> classes;
	arc.ReadObjectClasses(classes);
	if (!arc.BeginArray("players"))
	{
		return FString();
	}
	FString failure;
	const unsigned count = arc.ArraySize();
	for (unsigned i = 0; i < count && failure.IsEmpty(); i++)
	{
		if (!arc.BeginObject(nullptr))
		{
			continue;
		}
		for (const FPlayerReference& reference : PlayerReferences)
		{
			if (!arc.StoredReferenceFits(reference.key, FieldOf(reference), classes))
			{
				failure.Format("Invalid object reference for '%s'", reference.key);
				break;
			}
		}
		arc.EndObject();
	}
	arc.EndArray();
	return failure;
}

void player_t::Serialize(FSerializer& arc)
{
	FString skinName;

	arc("class", cls);
	SerializeObject(arc, RefMo, mo);
	SerializeObject(arc, RefCamera, camera);
	arc("playerstate", playerstate)
		("cmd", cmd);
	if (arc.isWriting())
	{
		WriteUserInfo(arc, userinfo);
	}
	else
	{
		userinfo.Reset(PlayerSlotNumber(this));
		ReadUserInfo(arc, userinfo, skinName);
	}
	arc("desiredfov", DesiredFOV)
		("fov", FOV)
		("viewz", viewz)
		("viewheight", viewheight)
		("deltaviewheight", deltaviewheight)
		("bob", bob);
	double velocity[2] = { Vel.X, Vel.Y };
	SerializeFixedArray(arc, "vel", velocity, 2);
	Vel = TVector2<double>(velocity[0], velocity[1]);
	arc("centering", centering)
		("health", health)
		("inventorytics", inventorytics)
		("fragcount", fragcount)
		("spreecount", spreecount)
		("multicount", multicount)
		("lastkilltime", lastkilltime);
	SerializeObject(arc, RefReadyWeapon, ReadyWeapon);
	SerializeObject(arc, RefPendingWeapon, PendingWeapon);
	arc("cheats", cheats)
		("refire", refire)
		("inconsistant", inconsistent)
		("killcount", killcount)
		("itemcount", itemcount)
		("secretcount", secretcount)
		("damagecount", damagecount)
		("bonuscount", bonuscount)
		("hazardcount", hazardcount)
		("poisoncount", poisoncount);
	SerializeObject(arc, RefPoisoner, poisoner.pp);
	SerializeObject(arc, RefAttacker, attacker.pp);
	arc("extralight", extralight)
		("fixedcolormap", fixedcolormap)
		("fixedlightlevel", fixedlightlevel)
		("morphTics", morphTics)
		("morphedplayerclass", MorphedPlayerClass)
		("morphstyle", MorphStyle)
		("morphexitflash", MorphExitFlash);
	SerializeObject(arc, RefPremorphWeapon, PremorphWeapon);
	arc("chickenpeck", chickenPeck)
		("jumptics", jumpTics)
		("respawntime", respawn_time)
		("airfinished", air_finished)
		("turnticks", turnticks)
		("oldbuttons", oldbuttons)
		("hazardtype", hazardtype)
		("hazardinterval", hazardinterval);
	SerializeObject(arc, RefBot, BotObject(Bot));
	arc("blendr", BlendR)
		("blendg", BlendG)
		("blendb", BlendB)
		("blenda", BlendA)
		("weaponstate", WeaponState)
		("logtext", LogText)
		("subtitletext", SubtitleText)
		("subtitlecounter", SubtitleCounter);
	SerializeObject(arc, RefConversationNPC, ConversationNPC.pp);
	SerializeObject(arc, RefConversationPC, ConversationPC.pp);
	arc("conversionnpcangle", ConversationNPCAngle)
		("conversionfacetalker", ConversationFaceTalker);
	SerializeFixedArray(arc, "frags", frags, MAXPLAYERS);
	SerializeObject(arc, RefPSprites, psprites);
	arc("currentplayerclass", CurrentPlayerClass)
		("crouchfactor", crouchfactor)
		("crouching", crouching)
		("crouchdir", crouchdir)
		("crouchviewdelta", crouchviewdelta)
		("original_cmd", original_cmd)
		("original_oldbuttons", original_oldbuttons)
		("poisontype", poisontype)
		("poisonpaintype", poisonpaintype)
		("timefreezer", timefreezer)
		("settings_controller", settings_controller)
		("onground", onground);
	SerializeObject(arc, RefMusinfoActor, MUSINFOactor);
	arc("musinfotics", MUSINFOtics)
		("soundclass", SoundClass);
	double offsets[3] = { angleOffsetTargets.Pitch.Degrees(), angleOffsetTargets.Yaw.Degrees(),
		angleOffsetTargets.Roll.Degrees() };
	SerializeFixedArray(arc, "angleoffsettargets", offsets, 3);
	angleOffsetTargets = DRotator(DAngle::fromDeg(offsets[0]), DAngle::fromDeg(offsets[1]), DAngle::fromDeg(offsets[2]));
	double safePos[3] = { LastSafePos.X, LastSafePos.Y, LastSafePos.Z };
	SerializeFixedArray(arc, "lastsafepos", safePos, 3);
	LastSafePos = TVector3<double>(safePos[0], safePos[1], safePos[2]);

	if (arc.isWriting())
	{
		// The stored buttons are those before the save; the live record
		// counts every button as held, so that none reads as newly pressed
		// on the tic after saving.
		oldbuttons = 0xFFFFFFFFu;
		original_oldbuttons = 0xFFFFFFFFu;
		return;
	}
	// The class index indexes PlayerClasses; a savegame from another set of
	// classes (or a damaged one) must not reach past the list.
	if (CurrentPlayerClass >= PlayerClasses.Size())
	{
		CurrentPlayerClass = 0;
	}
	if (skinName.IsNotEmpty())
	{
		userinfo.SkinChanged(skinName.GetChars(), CurrentPlayerClass);
	}
}

namespace
{

constexpr uint32_t CheatChaseCamera = 0x20;
// The level's flags2 bit that brings players in with the weapon raised.
constexpr uint32_t LevelSpawnWithWeaponRaised = 0x80;

struct LoadedPlayer
{
	FString name;
	player_t player;
	bool used = false;
};

void ReadPlayerRecord(FSerializer& arc, FString& name, player_t& player)
{
	if (!arc.BeginObject(nullptr))
		return;
	::Serialize(arc, "playername", name, (FString*)nullptr);
	player.Serialize(arc);
	arc.EndObject();
}

void TakePawnOnly(player_t& destination, player_t& loaded)
{
	destination.mo = loaded.mo;
}

}

void FLevelLocals::SerializePlayers(FSerializer& arc, bool skipLoad)
{
	if (arc.isWriting())
	{
		int count = 0;
		for (bool inGame : playeringame)
			count += inGame ? 1 : 0;
		::Serialize(arc, "numplayers", count, (int*)nullptr);
		if (arc.BeginArray("players"))
		{
			for (int i = 0; i < MAXPLAYERS; i++)
			{
				if (!playeringame[i])
					continue;
				arc.BeginObject(nullptr);
				FString name = players[i].userinfo.GetName();
				::Serialize(arc, "playername", name, (FString*)nullptr);
				players[i].Serialize(arc);
				arc.EndObject();
			}
			arc.EndArray();
		}
		return;
	}

	int count = 0;
	::Serialize(arc, "numplayers", count, (int*)nullptr);
	// The count sizes the temporary records and picks the matching; it must
	// describe the array that is actually there.
	if (count < 0 || count > MAXPLAYERS || arc.GetSize("players") != count)
		ThrowDifferentLevel();
	if (count == 1)
		ReadOnePlayer(arc, skipLoad);
	else if (count > 1)
		ReadMultiplePlayers(arc, count, skipLoad);

	int inGame = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		inGame++;
		if (!skipLoad && players[i].mo != nullptr)
			NetworkEntityManager::SetClientNetworkEntity(players[i].mo, uint32_t(i));
	}
	if (!skipLoad && deathmatch == 0 && inGame > count)
		SpawnExtraPlayers();
	if (unsigned(consoleplayer) < MAXPLAYERS && levelplayers[consoleplayer] != nullptr)
		players[consoleplayer].SendPitchLimits();
}

void FLevelLocals::ReadOnePlayer(FSerializer& arc, bool skipLoad)
{
	if (!arc.BeginArray("players"))
		return;
	FString name;
	player_t loaded;
	ReadPlayerRecord(arc, name, loaded);
	arc.EndArray();
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		if (skipLoad)
		{
			TakePawnOnly(players[i], loaded);
		}
		else
		{
			const double pitch = loaded.mo != nullptr ? loaded.mo->Angles.Pitch.Degrees() : 0;
			loaded.MinPitch = loaded.MaxPitch = pitch;
			CopyPlayer(&players[i], &loaded, name.GetChars());
		}
		break;
	}
}

void FLevelLocals::ReadMultiplePlayers(FSerializer& arc, int count, bool skipLoad)
{
	std::vector<std::unique_ptr<LoadedPlayer>> loadedRecords;
	std::vector<LoadedPlayer*> loaded;
	if (arc.BeginArray("players"))
	{
		for (int i = 0; i < count; i++)
		{
			loadedRecords.push_back(std::make_unique<LoadedPlayer>());
			loaded.push_back(loadedRecords.back().get());
			ReadPlayerRecord(arc, loaded.back()->name, loaded.back()->player);
		}
		arc.EndArray();
	}

	bool assigned[MAXPLAYERS] = {};
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		const char* slotName = players[i].userinfo.GetName();
		for (LoadedPlayer* record : loaded)
		{
			if (record->used || record->name.Compare(slotName) != 0)
				continue;
			if (skipLoad)
			{
				TakePawnOnly(players[i], record->player);
			}
			else
			{
				Printf("Found %s's (%d) data\n", slotName, i);
				CopyPlayer(&players[i], &record->player, record->name.GetChars());
			}
			record->used = true;
			assigned[i] = true;
			break;
		}
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || assigned[i])
			continue;
		for (LoadedPlayer* record : loaded)
		{
			if (record->used)
				continue;
			if (skipLoad)
			{
				TakePawnOnly(players[i], record->player);
			}
			else
			{
				Printf("Assigned %s (%d) to %s's data\n", players[i].userinfo.GetName(), i, record->name.GetChars());
				CopyPlayer(&players[i], &record->player, record->name.GetChars());
			}
			record->used = true;
			assigned[i] = true;
			break;
		}
	}
	for (LoadedPlayer* record : loaded)
	{
		if (!record->used && record->player.mo != nullptr)
			record->player.mo->Destroy();
	}
}

void FLevelLocals::CopyPlayer(player_t* destination, player_t* loaded, const char* loadedName)
{
	FUserInfo destinationInfo;
	FUserInfo loadedInfo;
	destinationInfo.TransferFrom(destination->userinfo);
	loadedInfo.TransferFrom(loaded->userinfo);
	const uint32_t chaseCamera = destination->cheats & CheatChaseCamera;
	const bool attackDown = destination->attackdown;
	const bool useDown = destination->usedown;

	destination->CopyFrom(*loaded, true);
	destination->cheats |= chaseCamera;

	if (destination->Bot != nullptr && destination->mo != nullptr && destination->mo->health > 0)
	{
		// The loaded bot plays on: its roster entry is in use.
		for (BotRosterEntry* entry = bglobal.Roster; entry != nullptr; entry = entry->Next)
		{
			if (entry->Name.Compare(loadedName) == 0)
			{
				entry->State = BOTSTATE_INGAME;
				break;
			}
		}
		bglobal.BotCount++;
		botnum++;
		destination->userinfo.TransferFrom(loadedInfo);
	}
	else
	{
		destination->userinfo.TransferFrom(destinationInfo);
		if (destination->mo != nullptr)
			destination->userinfo.PlayerClassChanged(GetPlayerClassDisplayName(destination->mo->GetClass()).GetChars());
	}
	// A skin the loaded class does not accept falls back to the class's own.
	const unsigned skin = unsigned(destination->userinfo.GetSkin());
	const char* skinName = skin < PlayerSkins.Size() ? PlayerSkins[skin].SkinName.GetChars() : "base";
	destination->userinfo.SkinNumChanged(R_FindSkin(skinName, destination->CurrentPlayerClass));

	if (destination->mo != nullptr)
		destination->mo->player = destination;
	destination->attackdown = attackDown;
	destination->usedown = useDown;
}

void FLevelLocals::SpawnExtraPlayers()
{
	const int spawnFlags = (flags2 & LevelSpawnWithWeaponRaised) ? SPF_WEAPONFULLYUP : 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || players[i].mo != nullptr)
			continue;
		players[i].playerstate = PST_ENTER;
		SpawnPlayer(&playerstarts[i], i, spawnFlags);
	}
}
