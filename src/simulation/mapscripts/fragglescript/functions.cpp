// The global scope of the built-ins: the predefined variables, one variable
// per callable action special, the built-in names of every family, the
// object-type table and the argument resolvers they share.

#include <cmath>

#include "level/level_locals.h"
#include "level/line_specials.h"
#include "objects/class_registry.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

PClassActor* ScriptTypeTable[SCRIPTTYPES];

namespace
{

// The numbering is the scripts' own, including the order of 106 to 109.
const char* const ScriptTypeNames[SCRIPTTYPES] = {
	"DoomPlayer", "ZombieMan", "ShotgunGuy", "Archvile", "ArchvileFire", "Revenant", "RevenantTracer",
	"RevenantTracerSmoke", "Fatso", "FatShot", "ChaingunGuy", "DoomImp", "Demon", "Spectre", "Cacodemon",
	"BaronOfHell", "BaronBall", "HellKnight", "LostSoul", "SpiderMastermind", "Arachnotron", "Cyberdemon",
	"PainElemental", "WolfensteinSS", "CommanderKeen", "BossBrain", "BossEye", "BossTarget", "SpawnShot", "SpawnFire",
	"ExplosiveBarrel", "DoomImpBall", "CacodemonBall", "Rocket", "PlasmaBall", "BFGBall", "ArachnotronPlasma",
	"BulletPuff", "Blood", "TeleportFog", "ItemFog", "TeleportDest", "BFGExtra", "GreenArmor", "BlueArmor",
	"HealthBonus", "ArmorBonus", "BlueCard", "RedCard", "YellowCard", "YellowSkull", "RedSkull", "BlueSkull",
	"Stimpack", "Medikit", "Soulsphere", "InvulnerabilitySphere", "Berserk", "BlurSphere", "RadSuit", "Allmap",
	"Infrared", "Megasphere", "Clip", "ClipBox", "RocketAmmo", "RocketBox", "Cell", "CellPack", "Shell", "ShellBox",
	"Backpack", "BFG9000", "Chaingun", "Chainsaw", "RocketLauncher", "PlasmaRifle", "Shotgun", "SuperShotgun",
	"TechLamp", "TechLamp2", "Column", "TallGreenColumn", "ShortGreenColumn", "TallRedColumn", "ShortRedColumn",
	"SkullColumn", "HeartColumn", "EvilEye", "FloatingSkull", "TorchTree", "BlueTorch", "GreenTorch", "RedTorch",
	"ShortBlueTorch", "ShortGreenTorch", "ShortRedTorch", "Slalagtite", "TechPillar", "CandleStick", "Candelabra",
	"BloodyTwitch", "Meat2", "Meat3", "Meat4", "Meat5", "NonsolidMeat2", "NonsolidMeat4", "NonsolidMeat3",
	"NonsolidMeat5", "NonsolidTwitch", "DeadCacodemon", "DeadMarine", "DeadZombieMan", "DeadDemon", "DeadLostSoul",
	"DeadDoomImp", "DeadShotgunGuy", "GibbedMarine", "GibbedMarineExtra", "HeadsOnAStick", "Gibs", "HeadOnAStick",
	"HeadCandles", "DeadStick", "LiveStick", "BigTree", "BurningBarrel", "HangNoGuts", "HangBNoBrain",
	"HangTLookingDown", "HangTSkull", "HangTLookingUp", "HangTNoBrain", "ColonGibs", "SmallBloodPool", "BrainStem",
	"PointPusher", "PointPuller",
};

// The actor class of the name (no new name is made), null for none.
PClassActor* ActorClassNamed(const char* name)
{
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) return nullptr;
	return static_cast<PClassActor*>(cls);
}

// Registered so that maps written for other engines load; they change
// nothing.
void SF_DoNothing(FParser&)
{
}

void SF_SetCorona(FParser& parser)
{
	if (parser.argCount != 3) script_error("incorrect arguments to function\n");
	intvalue(parser.args[0]);
	intvalue(parser.args[1]);
	floatvalue(parser.args[2]);
}

const FsBuiltin TableBuiltins[] = {
	{ "skincolor", SF_DoNothing },
	{ "colormap", SF_DoNothing },
	{ "newhupic", SF_DoNothing },
	{ "createpic", SF_DoNothing },
	{ "deletehupic", SF_DoNothing },
	{ "modifyhupic", SF_DoNothing },
	{ "modifypic", SF_DoNothing },
	{ "sethupicdisplay", SF_DoNothing },
	{ "setpicvisible", SF_DoNothing },
	{ "playdemo", SF_DoNothing },
	{ "checkcvar", SF_DoNothing },
	{ "setcorona", SF_SetCorona },
};

} // namespace

std::span<const FsBuiltin> FsTableBuiltins()
{
	return TableBuiltins;
}

void DFraggleThinker::InitFunctions()
{
	for (int i = 0; i < SCRIPTTYPES; i++) ScriptTypeTable[i] = ActorClassNamed(ScriptTypeNames[i]);

	DFsScript* global = GC::ReadBarrier(globalScope);
	if (global == nullptr || (global->Flags & FlagDestroyed)) return;

	// Read-only: a map that could write these would switch the local player
	// or store a slot number out of range.
	DFsVariable* player = global->NewVariable("consoleplayer", SvIntRef);
	player->value.pI = &consoleplayer;
	player->readOnly = true;
	player = global->NewVariable("displayplayer", SvIntRef);
	player->value.pI = &consoleplayer;
	player->readOnly = true;
	global->NewVariable("zoom", SvIntRef)->value.pI = &zoom;
	global->NewVariable("fov", SvIntRef)->value.pI = &zoom;
	global->NewVariable("trigger", SvActorRef)->value.pMobj = &currentTrigger;

	const int maxSpecial = P_GetMaxLineSpecial();
	for (int number = 0; number <= maxSpecial; number++)
	{
		const FLineSpecial* special = P_GetLineSpecialInfo(number);
		if (special == nullptr || special->maxArgs < 0) continue;
		global->NewVariable(special->name, SvLineSpecial)->value.ls = special;
	}

	using Family = std::span<const FsBuiltin> (*)();
	const Family families[] = { FsTableBuiltins, FsFlowBuiltins, FsOutputBuiltins, FsPlayerBuiltins,
		FsObjectBuiltins, FsPropertyBuiltins, FsCameraBuiltins, FsSectorBuiltins, FsLineBuiltins, FsSoundBuiltins,
		FsMathBuiltins };
	for (Family family : families)
	{
		for (const FsBuiltin& builtin : family()) global->NewFunction(builtin.name, builtin.handler);
	}
}

PClassActor* T_ClassType(const svalue_t& v)
{
	return ActorClassNamed(stringvalue(v).GetChars());
}

PClassActor* FParser::T_GetMobjType(const svalue_t& v)
{
	if (v.type == SvActor)
	{
		AActor* actor = actorvalue(level, v);
		return actor != nullptr ? actor->GetClass() : nullptr;
	}
	if (v.type == SvString)
	{
		PClassActor* cls = ActorClassNamed(v.string.GetChars());
		if (cls == nullptr) script_error("unknown object type: %s\n", v.string.GetChars());
		return cls;
	}
	const int32_t number = intvalue(v);
	if (number < 0 || number >= SCRIPTTYPES || ScriptTypeTable[number] == nullptr)
	{
		script_error("unknown object type: %i\n", number);
	}
	return ScriptTypeTable[number];
}

int32_t FParser::T_GetPlayerNum(const svalue_t& v)
{
	int32_t number = -1;
	if (v.type == SvActor)
	{
		AActor* actor = actorvalue(level, v);
		if (actor == nullptr || actor->player == nullptr) return -1;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (level->levelplayers[i] == actor->player) number = i;
		}
		if (number < 0) return -1;
	}
	else
	{
		number = intvalue(v);
		if (number < 0 || number >= MAXPLAYERS) return -1;
	}
	return playeringame[number] ? number : -1;
}

AActor* FParser::T_GetPlayerActor(const svalue_t& v)
{
	const int32_t number = T_GetPlayerNum(v);
	if (number < 0 || level->levelplayers[number] == nullptr) return nullptr;
	return level->levelplayers[number]->mo;
}

FString FParser::GetFormatString(int first)
{
	FString text;
	for (int i = first; i < argCount; i++) text += stringvalue(args[i]);
	return text;
}

AActor* FsTrigger(FParser& parser)
{
	return parser.script->trigger.Get();
}

AActor* FsObjectOrTrigger(FParser& parser)
{
	return parser.argCount > 0 ? actorvalue(parser.level, parser.args[0]) : FsTrigger(parser);
}

uint32_t FsDegreesToBam(double degrees)
{
	return FsBinaryAngle(degrees, 11930464.711111112);
}

uint32_t FsBinaryAngle(double value, double bamsPerUnit)
{
	double bam = std::nearbyint(value * bamsPerUnit);
	if (!std::isfinite(bam)) return 0;
	bam = std::fmod(bam, 4294967296.0);
	if (bam < 0) bam += 4294967296.0;
	return uint32_t(bam);
}

double FsBamToDegrees(uint32_t bam)
{
	return bam * 8.381903171539307e-08;
}

double FsBamToSignedDegrees(uint32_t bam)
{
	return int32_t(bam) * 8.381903171539307e-08;
}

int32_t FsHundredthsToTics(int32_t hundredths)
{
	// Wraps as the 32-bit product does, without the undefined overflow.
	return int32_t(uint32_t(hundredths) * 35u) / 100;
}
