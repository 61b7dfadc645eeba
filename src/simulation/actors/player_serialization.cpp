// The player record's savegame form.

#include <algorithm>

#include "world/tic_command.h"
#include "world/user_info.h"
#include "objects/serializer.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/player_classes.h"

namespace
{

template<class T>
void SerializeObject(FSerializer& arc, const char* key, T*& object)
{
	DObject* held = object;
	Serialize(arc, key, held, (DObject**)nullptr);
	object = static_cast<T*>(held);
}

}

void player_t::Serialize(FSerializer& arc)
{
	FString skinName;

	arc("class", cls);
	SerializeObject(arc, "mo", mo);
	SerializeObject(arc, "camera", camera);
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
	SerializeObject(arc, "readyweapon", ReadyWeapon);
	SerializeObject(arc, "pendingweapon", PendingWeapon);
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
	SerializeObject(arc, "poisoner", poisoner.pp);
	SerializeObject(arc, "attacker", attacker.pp);
	arc("extralight", extralight)
		("fixedcolormap", fixedcolormap)
		("fixedlightlevel", fixedlightlevel)
		("morphTics", morphTics)
		("morphedplayerclass", MorphedPlayerClass)
		("morphstyle", MorphStyle)
		("morphexitflash", MorphExitFlash);
	SerializeObject(arc, "premorphweapon", PremorphWeapon);
	arc("chickenpeck", chickenPeck)
		("jumptics", jumpTics)
		("respawntime", respawn_time)
		("airfinished", air_finished)
		("turnticks", turnticks)
		("oldbuttons", oldbuttons)
		("hazardtype", hazardtype)
		("hazardinterval", hazardinterval);
	SerializeObject(arc, "bot", BotObject(Bot));
	arc("blendr", BlendR)
		("blendg", BlendG)
		("blendb", BlendB)
		("blenda", BlendA)
		("weaponstate", WeaponState)
		("logtext", LogText)
		("subtitletext", SubtitleText)
		("subtitlecounter", SubtitleCounter);
	SerializeObject(arc, "conversionnpc", ConversationNPC.pp);
	SerializeObject(arc, "conversionpc", ConversationPC.pp);
	arc("conversionnpcangle", ConversationNPCAngle)
		("conversionfacetalker", ConversationFaceTalker);
	SerializeFixedArray(arc, "frags", frags, MAXPLAYERS);
	SerializeObject(arc, "psprites", psprites);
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
	SerializeObject(arc, "musinfoactor", MUSINFOactor);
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
