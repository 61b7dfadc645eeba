// Every flag name against the word and bit of the actor record it stands
// for: the public names, the names only old definitions use, and the engine's
// internal flags that scripts see as fields but no definition can name.

#include "support/actor_fixtures.h"

#include <bit>
#include <cstddef>

#include "simulation/actors/actor_flag_changes.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{

using testsupport::ActorFixture;

struct NamedBit
{
	const char* name;
	uint32_t mask;
	int word;
};

class ActorFlagNamesTest : public ActorFixture
{
};

TEST_F(ActorFlagNamesTest, PublicNamesResolveToTheirWordAndBit)
{
	const NamedBit cases[] = {
		{ "SPECIAL", MF_SPECIAL, int(offsetof(AActor, flags)) },
		{ "SOLID", MF_SOLID, int(offsetof(AActor, flags)) },
		{ "SHOOTABLE", MF_SHOOTABLE, int(offsetof(AActor, flags)) },
		{ "NOSECTOR", MF_NOSECTOR, int(offsetof(AActor, flags)) },
		{ "NOBLOCKMAP", MF_NOBLOCKMAP, int(offsetof(AActor, flags)) },
		{ "AMBUSH", MF_AMBUSH, int(offsetof(AActor, flags)) },
		{ "JUSTHIT", MF_JUSTHIT, int(offsetof(AActor, flags)) },
		{ "JUSTATTACKED", MF_JUSTATTACKED, int(offsetof(AActor, flags)) },
		{ "SPAWNCEILING", MF_SPAWNCEILING, int(offsetof(AActor, flags)) },
		{ "NOGRAVITY", MF_NOGRAVITY, int(offsetof(AActor, flags)) },
		{ "DROPOFF", MF_DROPOFF, int(offsetof(AActor, flags)) },
		{ "PICKUP", MF_PICKUP, int(offsetof(AActor, flags)) },
		{ "NOCLIP", MF_NOCLIP, int(offsetof(AActor, flags)) },
		{ "FLOAT", MF_FLOAT, int(offsetof(AActor, flags)) },
		{ "TELEPORT", MF_TELEPORT, int(offsetof(AActor, flags)) },
		{ "MISSILE", MF_MISSILE, int(offsetof(AActor, flags)) },
		{ "DROPPED", MF_DROPPED, int(offsetof(AActor, flags)) },
		{ "SHADOW", MF_SHADOW, int(offsetof(AActor, flags)) },
		{ "NOBLOOD", MF_NOBLOOD, int(offsetof(AActor, flags)) },
		{ "CORPSE", MF_CORPSE, int(offsetof(AActor, flags)) },
		{ "INFLOAT", MF_INFLOAT, int(offsetof(AActor, flags)) },
		{ "COUNTKILL", MF_COUNTKILL, int(offsetof(AActor, flags)) },
		{ "COUNTITEM", MF_COUNTITEM, int(offsetof(AActor, flags)) },
		{ "SKULLFLY", MF_SKULLFLY, int(offsetof(AActor, flags)) },
		{ "NOTDMATCH", MF_NOTDMATCH, int(offsetof(AActor, flags)) },
		{ "SPAWNSOUNDSOURCE", MF_SPAWNSOUNDSOURCE, int(offsetof(AActor, flags)) },
		{ "FRIENDLY", MF_FRIENDLY, int(offsetof(AActor, flags)) },
		{ "NOLIFTDROP", MF_NOLIFTDROP, int(offsetof(AActor, flags)) },
		{ "STEALTH", MF_STEALTH, int(offsetof(AActor, flags)) },
		{ "ICECORPSE", MF_ICECORPSE, int(offsetof(AActor, flags)) },
		{ "DONTREFLECT", MF2_DONTREFLECT, int(offsetof(AActor, flags2)) },
		{ "WINDTHRUST", MF2_WINDTHRUST, int(offsetof(AActor, flags2)) },
		{ "DONTSEEKINVISIBLE", MF2_DONTSEEKINVISIBLE, int(offsetof(AActor, flags2)) },
		{ "BLASTED", MF2_BLASTED, int(offsetof(AActor, flags2)) },
		{ "FLOORCLIP", MF2_FLOORCLIP, int(offsetof(AActor, flags2)) },
		{ "SPAWNFLOAT", MF2_SPAWNFLOAT, int(offsetof(AActor, flags2)) },
		{ "NOTELEPORT", MF2_NOTELEPORT, int(offsetof(AActor, flags2)) },
		{ "RIPPER", MF2_RIPPER, int(offsetof(AActor, flags2)) },
		{ "PUSHABLE", MF2_PUSHABLE, int(offsetof(AActor, flags2)) },
		{ "SLIDESONWALLS", MF2_SLIDESONWALLS, int(offsetof(AActor, flags2)) },
		{ "CANPASS", MF2_CANPASS, int(offsetof(AActor, flags2)) },
		{ "CANNOTPUSH", MF2_CANNOTPUSH, int(offsetof(AActor, flags2)) },
		{ "THRUGHOST", MF2_THRUGHOST, int(offsetof(AActor, flags2)) },
		{ "BOSS", MF2_BOSS, int(offsetof(AActor, flags2)) },
		{ "DONTTRANSLATE", MF2_DONTTRANSLATE, int(offsetof(AActor, flags2)) },
		{ "NODAMAGETHRUST", MF2_NODAMAGETHRUST, int(offsetof(AActor, flags2)) },
		{ "TELESTOMP", MF2_TELESTOMP, int(offsetof(AActor, flags2)) },
		{ "FLOATBOB", MF2_FLOATBOB, int(offsetof(AActor, flags2)) },
		{ "THRUACTORS", MF2_THRUACTORS, int(offsetof(AActor, flags2)) },
		{ "ACTIVATEIMPACT", MF2_ACTIVATEIMPACT, int(offsetof(AActor, flags2)) },
		{ "CANPUSHWALLS", MF2_CANPUSHWALLS, int(offsetof(AActor, flags2)) },
		{ "ACTIVATEMCROSS", MF2_ACTIVATEMCROSS, int(offsetof(AActor, flags2)) },
		{ "ACTIVATEPCROSS", MF2_ACTIVATEPCROSS, int(offsetof(AActor, flags2)) },
		{ "CANTLEAVEFLOORPIC", MF2_CANTLEAVEFLOORPIC, int(offsetof(AActor, flags2)) },
		{ "NONSHOOTABLE", MF2_NONSHOOTABLE, int(offsetof(AActor, flags2)) },
		{ "INVULNERABLE", MF2_INVULNERABLE, int(offsetof(AActor, flags2)) },
		{ "DORMANT", MF2_DORMANT, int(offsetof(AActor, flags2)) },
		{ "SEEKERMISSILE", MF2_SEEKERMISSILE, int(offsetof(AActor, flags2)) },
		{ "REFLECTIVE", MF2_REFLECTIVE, int(offsetof(AActor, flags2)) },
		{ "FLOORHUGGER", MF3_FLOORHUGGER, int(offsetof(AActor, flags3)) },
		{ "CEILINGHUGGER", MF3_CEILINGHUGGER, int(offsetof(AActor, flags3)) },
		{ "NORADIUSDMG", MF3_NORADIUSDMG, int(offsetof(AActor, flags3)) },
		{ "GHOST", MF3_GHOST, int(offsetof(AActor, flags3)) },
		{ "ALWAYSPUFF", MF3_ALWAYSPUFF, int(offsetof(AActor, flags3)) },
		{ "SPECIALFLOORCLIP", MF3_SPECIALFLOORCLIP, int(offsetof(AActor, flags3)) },
		{ "DONTSPLASH", MF3_DONTSPLASH, int(offsetof(AActor, flags3)) },
		{ "DONTOVERLAP", MF3_DONTOVERLAP, int(offsetof(AActor, flags3)) },
		{ "DONTMORPH", MF3_DONTMORPH, int(offsetof(AActor, flags3)) },
		{ "DONTSQUASH", MF3_DONTSQUASH, int(offsetof(AActor, flags3)) },
		{ "EXPLOCOUNT", MF3_EXPLOCOUNT, int(offsetof(AActor, flags3)) },
		{ "FULLVOLACTIVE", MF3_FULLVOLACTIVE, int(offsetof(AActor, flags3)) },
		{ "ISMONSTER", MF3_ISMONSTER, int(offsetof(AActor, flags3)) },
		{ "SKYEXPLODE", MF3_SKYEXPLODE, int(offsetof(AActor, flags3)) },
		{ "STAYMORPHED", MF3_STAYMORPHED, int(offsetof(AActor, flags3)) },
		{ "DONTBLAST", MF3_DONTBLAST, int(offsetof(AActor, flags3)) },
		{ "CANBLAST", MF3_CANBLAST, int(offsetof(AActor, flags3)) },
		{ "NOTARGET", MF3_NOTARGET, int(offsetof(AActor, flags3)) },
		{ "DONTGIB", MF3_DONTGIB, int(offsetof(AActor, flags3)) },
		{ "NOBLOCKMONST", MF3_NOBLOCKMONST, int(offsetof(AActor, flags3)) },
		{ "FULLVOLDEATH", MF3_FULLVOLDEATH, int(offsetof(AActor, flags3)) },
		{ "AVOIDMELEE", MF3_AVOIDMELEE, int(offsetof(AActor, flags3)) },
		{ "SCREENSEEKER", MF3_SCREENSEEKER, int(offsetof(AActor, flags3)) },
		{ "FOILINVUL", MF3_FOILINVUL, int(offsetof(AActor, flags3)) },
		{ "NOTELEOTHER", MF3_NOTELEOTHER, int(offsetof(AActor, flags3)) },
		{ "BLOODLESSIMPACT", MF3_BLOODLESSIMPACT, int(offsetof(AActor, flags3)) },
		{ "NOEXPLODEFLOOR", MF3_NOEXPLODEFLOOR, int(offsetof(AActor, flags3)) },
		{ "PUFFONACTORS", MF3_PUFFONACTORS, int(offsetof(AActor, flags3)) },
		{ "QUICKTORETALIATE", MF4_QUICKTORETALIATE, int(offsetof(AActor, flags4)) },
		{ "NOICEDEATH", MF4_NOICEDEATH, int(offsetof(AActor, flags4)) },
		{ "BOSSDEATH", MF4_BOSSDEATH, int(offsetof(AActor, flags4)) },
		{ "RANDOMIZE", MF4_RANDOMIZE, int(offsetof(AActor, flags4)) },
		{ "NOSKIN", MF4_NOSKIN, int(offsetof(AActor, flags4)) },
		{ "FIXMAPTHINGPOS", MF4_FIXMAPTHINGPOS, int(offsetof(AActor, flags4)) },
		{ "ACTLIKEBRIDGE", MF4_ACTLIKEBRIDGE, int(offsetof(AActor, flags4)) },
		{ "STRIFEDAMAGE", MF4_STRIFEDAMAGE, int(offsetof(AActor, flags4)) },
		{ "CANUSEWALLS", MF4_CANUSEWALLS, int(offsetof(AActor, flags4)) },
		{ "FORCERADIUSDMG", MF4_FORCERADIUSDMG, int(offsetof(AActor, flags4)) },
		{ "DONTFALL", MF4_DONTFALL, int(offsetof(AActor, flags4)) },
		{ "SEESDAGGERS", MF4_SEESDAGGERS, int(offsetof(AActor, flags4)) },
		{ "INCOMBAT", MF4_INCOMBAT, int(offsetof(AActor, flags4)) },
		{ "LOOKALLAROUND", MF4_LOOKALLAROUND, int(offsetof(AActor, flags4)) },
		{ "STANDSTILL", MF4_STANDSTILL, int(offsetof(AActor, flags4)) },
		{ "SPECTRAL", MF4_SPECTRAL, int(offsetof(AActor, flags4)) },
		{ "NOSPLASHALERT", MF4_NOSPLASHALERT, int(offsetof(AActor, flags4)) },
		{ "SYNCHRONIZED", MF4_SYNCHRONIZED, int(offsetof(AActor, flags4)) },
		{ "NOTARGETSWITCH", MF4_NOTARGETSWITCH, int(offsetof(AActor, flags4)) },
		{ "DONTHARMCLASS", MF4_DONTHARMCLASS, int(offsetof(AActor, flags4)) },
		{ "SHIELDREFLECT", MF4_SHIELDREFLECT, int(offsetof(AActor, flags4)) },
		{ "DEFLECT", MF4_DEFLECT, int(offsetof(AActor, flags4)) },
		{ "ALLOWPARTICLES", MF4_ALLOWPARTICLES, int(offsetof(AActor, flags4)) },
		{ "NOEXTREMEDEATH", MF4_NOEXTREMEDEATH, int(offsetof(AActor, flags4)) },
		{ "EXTREMEDEATH", MF4_EXTREMEDEATH, int(offsetof(AActor, flags4)) },
		{ "FRIGHTENED", MF4_FRIGHTENED, int(offsetof(AActor, flags4)) },
		{ "DONTDRAIN", MF5_DONTDRAIN, int(offsetof(AActor, flags5)) },
		{ "GETOWNER", MF5_GETOWNER, int(offsetof(AActor, flags5)) },
		{ "NODROPOFF", MF5_NODROPOFF, int(offsetof(AActor, flags5)) },
		{ "NOFORWARDFALL", MF5_NOFORWARDFALL, int(offsetof(AActor, flags5)) },
		{ "COUNTSECRET", MF5_COUNTSECRET, int(offsetof(AActor, flags5)) },
		{ "NODAMAGE", MF5_NODAMAGE, int(offsetof(AActor, flags5)) },
		{ "BLOODSPLATTER", MF5_BLOODSPLATTER, int(offsetof(AActor, flags5)) },
		{ "OLDRADIUSDMG", MF5_OLDRADIUSDMG, int(offsetof(AActor, flags5)) },
		{ "DEHEXPLOSION", MF5_DEHEXPLOSION, int(offsetof(AActor, flags5)) },
		{ "PIERCEARMOR", MF5_PIERCEARMOR, int(offsetof(AActor, flags5)) },
		{ "NOBLOODDECALS", MF5_NOBLOODDECALS, int(offsetof(AActor, flags5)) },
		{ "USESPECIAL", MF5_USESPECIAL, int(offsetof(AActor, flags5)) },
		{ "NOPAIN", MF5_NOPAIN, int(offsetof(AActor, flags5)) },
		{ "ALWAYSFAST", MF5_ALWAYSFAST, int(offsetof(AActor, flags5)) },
		{ "NEVERFAST", MF5_NEVERFAST, int(offsetof(AActor, flags5)) },
		{ "ALWAYSRESPAWN", MF5_ALWAYSRESPAWN, int(offsetof(AActor, flags5)) },
		{ "NEVERRESPAWN", MF5_NEVERRESPAWN, int(offsetof(AActor, flags5)) },
		{ "DONTRIP", MF5_DONTRIP, int(offsetof(AActor, flags5)) },
		{ "NOINFIGHTING", MF5_NOINFIGHTING, int(offsetof(AActor, flags5)) },
		{ "NOINTERACTION", MF5_NOINTERACTION, int(offsetof(AActor, flags5)) },
		{ "NOTIMEFREEZE", MF5_NOTIMEFREEZE, int(offsetof(AActor, flags5)) },
		{ "PUFFGETSOWNER", MF5_PUFFGETSOWNER, int(offsetof(AActor, flags5)) },
		{ "SPECIALFIREDAMAGE", MF5_SPECIALFIREDAMAGE, int(offsetof(AActor, flags5)) },
		{ "SUMMONEDMONSTER", MF5_SUMMONEDMONSTER, int(offsetof(AActor, flags5)) },
		{ "NOVERTICALMELEERANGE", MF5_NOVERTICALMELEERANGE, int(offsetof(AActor, flags5)) },
		{ "BRIGHT", MF5_BRIGHT, int(offsetof(AActor, flags5)) },
		{ "CANTSEEK", MF5_CANTSEEK, int(offsetof(AActor, flags5)) },
		{ "PAINLESS", MF5_PAINLESS, int(offsetof(AActor, flags5)) },
		{ "MOVEWITHSECTOR", MF5_MOVEWITHSECTOR, int(offsetof(AActor, flags5)) },
		{ "NOBOSSRIP", MF6_NOBOSSRIP, int(offsetof(AActor, flags6)) },
		{ "THRUSPECIES", MF6_THRUSPECIES, int(offsetof(AActor, flags6)) },
		{ "MTHRUSPECIES", MF6_MTHRUSPECIES, int(offsetof(AActor, flags6)) },
		{ "FORCEPAIN", MF6_FORCEPAIN, int(offsetof(AActor, flags6)) },
		{ "NOFEAR", MF6_NOFEAR, int(offsetof(AActor, flags6)) },
		{ "BUMPSPECIAL", MF6_BUMPSPECIAL, int(offsetof(AActor, flags6)) },
		{ "DONTHARMSPECIES", MF6_DONTHARMSPECIES, int(offsetof(AActor, flags6)) },
		{ "STEPMISSILE", MF6_STEPMISSILE, int(offsetof(AActor, flags6)) },
		{ "NOTELEFRAG", MF6_NOTELEFRAG, int(offsetof(AActor, flags6)) },
		{ "TOUCHY", MF6_TOUCHY, int(offsetof(AActor, flags6)) },
		{ "CANJUMP", MF6_CANJUMP, int(offsetof(AActor, flags6)) },
		{ "JUMPDOWN", MF6_JUMPDOWN, int(offsetof(AActor, flags6)) },
		{ "VULNERABLE", MF6_VULNERABLE, int(offsetof(AActor, flags6)) },
		{ "NOTRIGGER", MF6_NOTRIGGER, int(offsetof(AActor, flags6)) },
		{ "BLOCKEDBYSOLIDACTORS", MF6_BLOCKEDBYSOLIDACTORS, int(offsetof(AActor, flags6)) },
		{ "ADDITIVEPOISONDAMAGE", MF6_ADDITIVEPOISONDAMAGE, int(offsetof(AActor, flags6)) },
		{ "ADDITIVEPOISONDURATION", MF6_ADDITIVEPOISONDURATION, int(offsetof(AActor, flags6)) },
		{ "NOMENU", MF6_NOMENU, int(offsetof(AActor, flags6)) },
		{ "SEEINVISIBLE", MF6_SEEINVISIBLE, int(offsetof(AActor, flags6)) },
		{ "DONTCORPSE", MF6_DONTCORPSE, int(offsetof(AActor, flags6)) },
		{ "POISONALWAYS", MF6_POISONALWAYS, int(offsetof(AActor, flags6)) },
		{ "DOHARMSPECIES", MF6_DOHARMSPECIES, int(offsetof(AActor, flags6)) },
		{ "NOTAUTOAIMED", MF6_NOTAUTOAIMED, int(offsetof(AActor, flags6)) },
		{ "NOTONAUTOMAP", MF6_NOTONAUTOMAP, int(offsetof(AActor, flags6)) },
		{ "RELATIVETOFLOOR", MF6_RELATIVETOFLOOR, int(offsetof(AActor, flags6)) },
		{ "NEVERTARGET", MF7_NEVERTARGET, int(offsetof(AActor, flags7)) },
		{ "NOTELESTOMP", MF7_NOTELESTOMP, int(offsetof(AActor, flags7)) },
		{ "ALWAYSTELEFRAG", MF7_ALWAYSTELEFRAG, int(offsetof(AActor, flags7)) },
		{ "WEAPONSPAWN", MF7_WEAPONSPAWN, int(offsetof(AActor, flags7)) },
		{ "HARMFRIENDS", MF7_HARMFRIENDS, int(offsetof(AActor, flags7)) },
		{ "BUDDHA", MF7_BUDDHA, int(offsetof(AActor, flags7)) },
		{ "FOILBUDDHA", MF7_FOILBUDDHA, int(offsetof(AActor, flags7)) },
		{ "DONTTHRUST", MF7_DONTTHRUST, int(offsetof(AActor, flags7)) },
		{ "ALLOWPAIN", MF7_ALLOWPAIN, int(offsetof(AActor, flags7)) },
		{ "CAUSEPAIN", MF7_CAUSEPAIN, int(offsetof(AActor, flags7)) },
		{ "THRUREFLECT", MF7_THRUREFLECT, int(offsetof(AActor, flags7)) },
		{ "MIRRORREFLECT", MF7_MIRRORREFLECT, int(offsetof(AActor, flags7)) },
		{ "AIMREFLECT", MF7_AIMREFLECT, int(offsetof(AActor, flags7)) },
		{ "HITTARGET", MF7_HITTARGET, int(offsetof(AActor, flags7)) },
		{ "HITMASTER", MF7_HITMASTER, int(offsetof(AActor, flags7)) },
		{ "HITTRACER", MF7_HITTRACER, int(offsetof(AActor, flags7)) },
		{ "NODECAL", MF7_NODECAL, int(offsetof(AActor, flags7)) },
		{ "FORCEDECAL", MF7_FORCEDECAL, int(offsetof(AActor, flags7)) },
		{ "LAXTELEFRAGDMG", MF7_LAXTELEFRAGDMG, int(offsetof(AActor, flags7)) },
		{ "ICESHATTER", MF7_ICESHATTER, int(offsetof(AActor, flags7)) },
		{ "ALLOWTHRUFLAGS", MF7_ALLOWTHRUFLAGS, int(offsetof(AActor, flags7)) },
		{ "USEKILLSCRIPTS", MF7_USEKILLSCRIPTS, int(offsetof(AActor, flags7)) },
		{ "NOKILLSCRIPTS", MF7_NOKILLSCRIPTS, int(offsetof(AActor, flags7)) },
		{ "SPRITEANGLE", MF7_SPRITEANGLE, int(offsetof(AActor, flags7)) },
		{ "SMASHABLE", MF7_SMASHABLE, int(offsetof(AActor, flags7)) },
		{ "NOSHIELDREFLECT", MF7_NOSHIELDREFLECT, int(offsetof(AActor, flags7)) },
		{ "FORCEZERORADIUSDMG", MF7_FORCEZERORADIUSDMG, int(offsetof(AActor, flags7)) },
		{ "NOINFIGHTSPECIES", MF7_NOINFIGHTSPECIES, int(offsetof(AActor, flags7)) },
		{ "FORCEINFIGHTING", MF7_FORCEINFIGHTING, int(offsetof(AActor, flags7)) },
		{ "FRIGHTENING", MF8_FRIGHTENING, int(offsetof(AActor, flags8)) },
		{ "BLOCKASPLAYER", MF8_BLOCKASPLAYER, int(offsetof(AActor, flags8)) },
		{ "DONTFACETALKER", MF8_DONTFACETALKER, int(offsetof(AActor, flags8)) },
		{ "HITOWNER", MF8_HITOWNER, int(offsetof(AActor, flags8)) },
		{ "NOFRICTION", MF8_NOFRICTION, int(offsetof(AActor, flags8)) },
		{ "NOFRICTIONBOUNCE", MF8_NOFRICTIONBOUNCE, int(offsetof(AActor, flags8)) },
		{ "RETARGETAFTERSLAM", MF8_RETARGETAFTERSLAM, int(offsetof(AActor, flags8)) },
		{ "STOPRAILS", MF8_STOPRAILS, int(offsetof(AActor, flags8)) },
		{ "ABSVIEWANGLES", MF8_ABSVIEWANGLES, int(offsetof(AActor, flags8)) },
		{ "FALLDAMAGE", MF8_FALLDAMAGE, int(offsetof(AActor, flags8)) },
		{ "MINVISIBLE", MF8_MINVISIBLE, int(offsetof(AActor, flags8)) },
		{ "MVISBLOCKED", MF8_MVISBLOCKED, int(offsetof(AActor, flags8)) },
		{ "ALLOWTHRUBITS", MF8_ALLOWTHRUBITS, int(offsetof(AActor, flags8)) },
		{ "FULLVOLSEE", MF8_FULLVOLSEE, int(offsetof(AActor, flags8)) },
		{ "E1M8BOSS", MF8_E1M8BOSS, int(offsetof(AActor, flags8)) },
		{ "E2M8BOSS", MF8_E2M8BOSS, int(offsetof(AActor, flags8)) },
		{ "E3M8BOSS", MF8_E3M8BOSS, int(offsetof(AActor, flags8)) },
		{ "E4M8BOSS", MF8_E4M8BOSS, int(offsetof(AActor, flags8)) },
		{ "E4M6BOSS", MF8_E4M6BOSS, int(offsetof(AActor, flags8)) },
		{ "MAP07BOSS1", MF8_MAP07BOSS1, int(offsetof(AActor, flags8)) },
		{ "MAP07BOSS2", MF8_MAP07BOSS2, int(offsetof(AActor, flags8)) },
		{ "AVOIDHAZARDS", MF8_AVOIDHAZARDS, int(offsetof(AActor, flags8)) },
		{ "STAYONLIFT", MF8_STAYONLIFT, int(offsetof(AActor, flags8)) },
		{ "DONTFOLLOWPLAYERS", MF8_DONTFOLLOWPLAYERS, int(offsetof(AActor, flags8)) },
		{ "SEEFRIENDLYMONSTERS", MF8_SEEFRIENDLYMONSTERS, int(offsetof(AActor, flags8)) },
		{ "CROSSLINECHECK", MF8_CROSSLINECHECK, int(offsetof(AActor, flags8)) },
		{ "MASTERNOSEE", MF8_MASTERNOSEE, int(offsetof(AActor, flags8)) },
		{ "ADDLIGHTLEVEL", MF8_ADDLIGHTLEVEL, int(offsetof(AActor, flags8)) },
		{ "ONLYSLAMSOLID", MF8_ONLYSLAMSOLID, int(offsetof(AActor, flags8)) },
		{ "SHADOWAIM", MF9_SHADOWAIM, int(offsetof(AActor, flags9)) },
		{ "DOSHADOWBLOCK", MF9_DOSHADOWBLOCK, int(offsetof(AActor, flags9)) },
		{ "SHADOWBLOCK", MF9_SHADOWBLOCK, int(offsetof(AActor, flags9)) },
		{ "SHADOWAIMVERT", MF9_SHADOWAIMVERT, int(offsetof(AActor, flags9)) },
		{ "DECOUPLEDANIMATIONS", MF9_DECOUPLEDANIMATIONS, int(offsetof(AActor, flags9)) },
		{ "NOSECTORDAMAGE", MF9_NOSECTORDAMAGE, int(offsetof(AActor, flags9)) },
		{ "ISPUFF", MF9_ISPUFF, int(offsetof(AActor, flags9)) },
		{ "FORCESECTORDAMAGE", MF9_FORCESECTORDAMAGE, int(offsetof(AActor, flags9)) },
		{ "NOAUTOOFFSKULLFLY", MF9_NOAUTOOFFSKULLFLY, int(offsetof(AActor, flags9)) },
		{ "XFLIP", RF_XFLIP, int(offsetof(AActor, renderflags)) },
		{ "YFLIP", RF_YFLIP, int(offsetof(AActor, renderflags)) },
		{ "WALLSPRITE", RF_WALLSPRITE, int(offsetof(AActor, renderflags)) },
		{ "FLATSPRITE", RF_FLATSPRITE, int(offsetof(AActor, renderflags)) },
		{ "INVISIBLE", RF_INVISIBLE, int(offsetof(AActor, renderflags)) },
		{ "FORCEYBILLBOARD", RF_FORCEYBILLBOARD, int(offsetof(AActor, renderflags)) },
		{ "FORCEXYBILLBOARD", RF_FORCEXYBILLBOARD, int(offsetof(AActor, renderflags)) },
		{ "ROLLSPRITE", RF_ROLLSPRITE, int(offsetof(AActor, renderflags)) },
		{ "DONTFLIP", RF_DONTFLIP, int(offsetof(AActor, renderflags)) },
		{ "ROLLCENTER", RF_ROLLCENTER, int(offsetof(AActor, renderflags)) },
		{ "MASKROTATION", RF_MASKROTATION, int(offsetof(AActor, renderflags)) },
		{ "ABSMASKANGLE", RF_ABSMASKANGLE, int(offsetof(AActor, renderflags)) },
		{ "ABSMASKPITCH", RF_ABSMASKPITCH, int(offsetof(AActor, renderflags)) },
		{ "INTERPOLATEANGLES", RF_INTERPOLATEANGLES, int(offsetof(AActor, renderflags)) },
		{ "DONTINTERPOLATE", RF_DONTINTERPOLATE, int(offsetof(AActor, renderflags)) },
		{ "SPRITEFLIP", RF_SPRITEFLIP, int(offsetof(AActor, renderflags)) },
		{ "ORVIKTRANS", RF_ORVIKTRANS, int(offsetof(AActor, renderflags)) },
		{ "CASTSPRITESHADOW", RF_CASTSPRITESHADOW, int(offsetof(AActor, renderflags)) },
		{ "NOSPRITESHADOW", RF_NOSPRITESHADOW, int(offsetof(AActor, renderflags)) },
		{ "INVISIBLEINMIRRORS", RF2_INVISIBLEINMIRRORS, int(offsetof(AActor, renderflags2)) },
		{ "ONLYVISIBLEINMIRRORS", RF2_ONLYVISIBLEINMIRRORS, int(offsetof(AActor, renderflags2)) },
		{ "BILLBOARDFACECAMERA", RF2_BILLBOARDFACECAMERA, int(offsetof(AActor, renderflags2)) },
		{ "BILLBOARDNOFACECAMERA", RF2_BILLBOARDNOFACECAMERA, int(offsetof(AActor, renderflags2)) },
		{ "FLIPSPRITEOFFSETX", RF2_FLIPSPRITEOFFSETX, int(offsetof(AActor, renderflags2)) },
		{ "FLIPSPRITEOFFSETY", RF2_FLIPSPRITEOFFSETY, int(offsetof(AActor, renderflags2)) },
		{ "CAMFOLLOWSPLAYER", RF2_CAMFOLLOWSPLAYER, int(offsetof(AActor, renderflags2)) },
		{ "ISOMETRICSPRITES", RF2_ISOMETRICSPRITES, int(offsetof(AActor, renderflags2)) },
		{ "SQUAREPIXELS", RF2_SQUAREPIXELS, int(offsetof(AActor, renderflags2)) },
		{ "STRETCHPIXELS", RF2_STRETCHPIXELS, int(offsetof(AActor, renderflags2)) },
		{ "LIGHTMULTALPHA", RF2_LIGHTMULTALPHA, int(offsetof(AActor, renderflags2)) },
		{ "BOUNCEONWALLS", BOUNCE_BOUNCEONWALLS, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEONFLOORS", BOUNCE_BOUNCEONFLOORS, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEONCEILINGS", BOUNCE_BOUNCEONCEILINGS, int(offsetof(AActor, bounceflags)) },
		{ "ALLOWBOUNCEONACTORS", BOUNCE_ALLOWBOUNCEONACTORS, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEONACTORS", BOUNCE_BOUNCEONACTORS, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEAUTOOFF", BOUNCE_BOUNCEAUTOOFF, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCELIKEHERETIC", BOUNCE_BOUNCELIKEHERETIC, int(offsetof(AActor, bounceflags)) },
		{ "NOWALLBOUNCESND", BOUNCE_NOWALLBOUNCESND, int(offsetof(AActor, bounceflags)) },
		{ "NOBOUNCESOUND", BOUNCE_NOBOUNCESOUND, int(offsetof(AActor, bounceflags)) },
		{ "EXPLODEONWATER", BOUNCE_EXPLODEONWATER, int(offsetof(AActor, bounceflags)) },
		{ "CANBOUNCEWATER", BOUNCE_CANBOUNCEWATER, int(offsetof(AActor, bounceflags)) },
		{ "MBFBOUNCER", BOUNCE_MBFBOUNCER, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEAUTOOFFFLOORONLY", BOUNCE_BOUNCEAUTOOFFFLOORONLY, int(offsetof(AActor, bounceflags)) },
		{ "USEBOUNCESTATE", BOUNCE_USEBOUNCESTATE, int(offsetof(AActor, bounceflags)) },
		{ "DONTBOUNCEONSHOOTABLES", BOUNCE_DONTBOUNCEONSHOOTABLES, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEONUNRIPPABLES", BOUNCE_BOUNCEONUNRIPPABLES, int(offsetof(AActor, bounceflags)) },
		{ "DONTBOUNCEONSKY", BOUNCE_DONTBOUNCEONSKY, int(offsetof(AActor, bounceflags)) },
		{ "KEEPBOUNCEANGLE", BOUNCE_KEEPBOUNCEANGLE, int(offsetof(AActor, bounceflags)) },
		{ "BOUNCEMODIFIESPITCH", BOUNCE_BOUNCEMODIFIESPITCH, int(offsetof(AActor, bounceflags)) },
		{ "ROCKETTRAIL", 0x1, int(offsetof(AActor, effects)) },
		{ "GRENADETRAIL", 0x2, int(offsetof(AActor, effects)) },
		{ "VISIBILITYPULSE", 0x40, int(offsetof(AActor, effects)) },
		{ "NOSAVEGAME", FlagTransient, int(DObject::FlagsOffset) },
	};
	EXPECT_EQ(std::size(cases) + 2, 289u) << "with MISSILEMORE and MISSILEEVENMORE";
	EXPECT_EQ(FlagTableSize(0), 289);
	for (const NamedBit& test : cases)
	{
		auto found = FindFlag(actor, test.name, nullptr);
		ASSERT_TRUE(found.has_value()) << test.name;
		EXPECT_EQ(found->flagbit, test.mask) << test.name;
		EXPECT_EQ(found->structoffset, test.word) << test.name;
		EXPECT_EQ(found->fieldsize, test.word == int(offsetof(AActor, effects)) ? 1 : 4) << test.name;
		// The class qualifier names the same record.
		auto qualified = FindFlag(actor, "Actor", test.name);
		ASSERT_TRUE(qualified.has_value()) << test.name;
		EXPECT_EQ(qualified->structoffset, test.word) << test.name;
	}
	// The two deprecated public names carry their codes and no word.
	for (auto [name, code] : { std::pair { "MISSILEMORE", 14u }, std::pair { "MISSILEEVENMORE", 15u } })
	{
		auto found = FindFlag(actor, name, nullptr);
		ASSERT_TRUE(found.has_value()) << name;
		EXPECT_EQ(found->structoffset, -1) << name;
		EXPECT_EQ(found->flagbit, code) << name;
	}
}

TEST_F(ActorFlagNamesTest, DefinitionOnlyNamesStoreNothingButOneOldName)
{
	struct Case
	{
		const char* name;
		uint32_t code;
	};
	const Case coded[] = {
		{ "FIREDAMAGE", 1 }, { "ICEDAMAGE", 2 }, { "LOWGRAVITY", 3 }, { "LONGMELEERANGE", 4 },
		{ "SHORTMISSILERANGE", 5 }, { "QUARTERGRAVITY", 7 }, { "FIRERESIST", 8 }, { "HERETICBOUNCE", 9 },
		{ "HEXENBOUNCE", 10 }, { "DOOMBOUNCE", 11 }, { "HIGHERMPROB", 13 }, { "FASTER", 0 }, { "FASTMELEE", 0 },
		{ "EXPLODEONDEATH", 0 }, { "BLUETEAM", 0 }, { "REDTEAM", 0 }, { "BASEHEALTH", 0 }, { "SUPERHEALTH", 0 },
		{ "BASEARMOR", 0 }, { "SUPERARMOR", 0 }, { "SCOREPILLAR", 0 }, { "NODE", 0 }, { "USESTBOUNCESOUND", 0 },
		{ "DONTIDENTIFYTARGET", 0 }, { "NONETID", 0 }, { "ALLOWCLIENTSPAWN", 0 }, { "CLIENTSIDEONLY", 0 },
		{ "SERVERSIDEONLY", 0 },
	};
	// With DONTHURTSPECIES and USESPECIAL, thirty names.
	EXPECT_EQ(std::size(coded) + 2, 30u);
	EXPECT_EQ(FlagTableSize(1), 30);
	for (const Case& test : coded)
	{
		auto found = FindFlag(actor, test.name, nullptr);
		ASSERT_TRUE(found.has_value()) << test.name;
		EXPECT_EQ(found->structoffset, -1) << test.name;
		EXPECT_EQ(found->fieldsize, 0) << test.name;
		EXPECT_EQ(found->flagbit, test.code) << test.name;
	}
	auto hurt = FindFlag(actor, "DONTHURTSPECIES", nullptr);
	ASSERT_TRUE(hurt.has_value());
	EXPECT_EQ(hurt->structoffset, int(offsetof(AActor, flags4)));
	EXPECT_EQ(hurt->flagbit, MF4_DONTHURTSPECIES);
	EXPECT_EQ(MF4_DONTHURTSPECIES, MF4_DONTHARMCLASS);
	// The ignored old USESPECIAL is shadowed by the public flag of that name,
	// which the public list, searched first, gives.
	auto use = FindFlag(actor, "USESPECIAL", nullptr);
	ASSERT_TRUE(use.has_value());
	EXPECT_EQ(use->structoffset, int(offsetof(AActor, flags5)));
	EXPECT_EQ(use->flagbit, MF5_USESPECIAL);

	// Either name of the shared bit sets it and tests it.
	AActor* mobj = Spawn();
	mobj->flags4 = 0;
	auto harm = FindFlag(actor, "DONTHARMCLASS", nullptr);
	ModActorFlag(mobj, *hurt, true);
	EXPECT_EQ(mobj->flags4, 0x1000000u);
	EXPECT_NE(CheckActorFlag(mobj, *harm), 0);
	ModActorFlag(mobj, *harm, false);
	EXPECT_EQ(CheckActorFlag(mobj, *hurt), 0);
}

TEST_F(ActorFlagNamesTest, InternalFlagsAreScriptFieldsOnly)
{
	const NamedBit cases[] = {
		{ "UNMORPHED", MF_UNMORPHED, int(offsetof(AActor, flags)) },
		{ "FLY", MF2_FLY, int(offsetof(AActor, flags2)) },
		{ "ONMOBJ", MF2_ONMOBJ, int(offsetof(AActor, flags2)) },
		{ "ARGSDEFINED", MF2_ARGSDEFINED, int(offsetof(AActor, flags2)) },
		{ "NOSIGHTCHECK", MF3_NOSIGHTCHECK, int(offsetof(AActor, flags3)) },
		{ "CRASHED", MF3_CRASHED, int(offsetof(AActor, flags3)) },
		{ "WARNBOT", MF3_WARNBOT, int(offsetof(AActor, flags3)) },
		{ "HUNTPLAYERS", MF3_HUNTPLAYERS, int(offsetof(AActor, flags3)) },
		{ "NOHATEPLAYERS", MF4_NOHATEPLAYERS, int(offsetof(AActor, flags4)) },
		{ "SCROLLMOVE", MF4_SCROLLMOVE, int(offsetof(AActor, flags4)) },
		{ "VFRICTION", MF4_VFRICTION, int(offsetof(AActor, flags4)) },
		{ "BOSSSPAWNED", MF4_BOSSSPAWNED, int(offsetof(AActor, flags4)) },
		{ "AVOIDINGDROPOFF", MF5_AVOIDINGDROPOFF, int(offsetof(AActor, flags5)) },
		{ "CHASEGOAL", MF5_CHASEGOAL, int(offsetof(AActor, flags5)) },
		{ "INCONVERSATION", MF5_INCONVERSATION, int(offsetof(AActor, flags5)) },
		{ "ARMED", MF6_ARMED, int(offsetof(AActor, flags6)) },
		{ "FALLING", MF6_FALLING, int(offsetof(AActor, flags6)) },
		{ "LINEDONE", MF6_LINEDONE, int(offsetof(AActor, flags6)) },
		{ "SHATTERING", MF6_SHATTERING, int(offsetof(AActor, flags6)) },
		{ "KILLED", MF6_KILLED, int(offsetof(AActor, flags6)) },
		{ "BOSSCUBE", MF6_BOSSCUBE, int(offsetof(AActor, flags6)) },
		{ "INTRYMOVE", MF6_INTRYMOVE, int(offsetof(AActor, flags6)) },
		{ "HANDLENODELAY", MF7_HANDLENODELAY, int(offsetof(AActor, flags7)) },
		{ "FLYCHEAT", MF7_FLYCHEAT, int(offsetof(AActor, flags7)) },
		{ "INCHASE", MF7_INCHASE, int(offsetof(AActor, flags7)) },
		{ "RESPAWNINVUL", 0x20, int(offsetof(AActor, effects)) },
	};
	EXPECT_EQ(std::size(cases), 26u);
	EXPECT_EQ(FlagTableSize(2), 26);
	SynthesizeFlagFields();
	for (const NamedBit& test : cases)
	{
		EXPECT_FALSE(FindFlag(actor, test.name, nullptr).has_value()) << test.name;
		PSymbol* symbol = actor->ScriptType->MemberSymbols.FindSymbol(FName(FStringf("b%s", test.name).GetChars()), false);
		ASSERT_NE(symbol, nullptr) << test.name;
		// A bit field addresses the byte that holds its bit.
		auto* field = static_cast<PField*>(symbol);
		const int bit = (int(field->Offset) - test.word) * 8 + field->BitValue % 8;
		EXPECT_EQ(bit, std::countr_zero(test.mask)) << test.name;
	}
	// Public names are fields too: bSOLID is bit 0x2 of flags.
	auto* solid = static_cast<PField*>(actor->ScriptType->MemberSymbols.FindSymbol(FName("bSOLID"), false));
	ASSERT_NE(solid, nullptr);
	EXPECT_EQ((int(solid->Offset) - int(offsetof(AActor, flags))) * 8 + solid->BitValue % 8, std::countr_zero(uint32_t(MF_SOLID)));
}

TEST_F(ActorFlagNamesTest, EngineOnlyBitsHaveNoNameAndNoField)
{
	const NamedBit cases[] = {
		{ "floor scroll", MF8_INSCROLLSEC, int(offsetof(AActor, flags8)) },
		{ "light rebuild", MF8_RECREATELIGHTS, int(offsetof(AActor, flags8)) },
		{ "full bright", RF_FULLBRIGHT, int(offsetof(AActor, renderflags)) },
		{ "no view interpolation", RF_NOINTERPOLATEVIEW, int(offsetof(AActor, renderflags)) },
		{ "see sound bounces", BOUNCE_UseSeeSound, int(offsetof(AActor, bounceflags)) },
		{ "MBF factors", BOUNCE_MBF, int(offsetof(AActor, bounceflags)) },
	};
	for (const NamedBit& test : cases)
	{
		EXPECT_STREQ(GetFlagName(test.mask, test.word), "(unknown)") << test.name;
	}
	// The bounce types replace the type bits as a whole; the compatibility
	// forms add only the see-sound bit.
	EXPECT_EQ(BOUNCE_DoomCompat, 0xAFu);
	EXPECT_EQ(BOUNCE_HereticCompat, 0xC6u);
	EXPECT_EQ(BOUNCE_HexenCompat, 0x8Fu);
	for (uint32_t type : { BOUNCE_Doom, BOUNCE_Heretic, BOUNCE_Hexen, BOUNCE_DoomCompat, BOUNCE_HereticCompat,
			 BOUNCE_HexenCompat, BOUNCE_Grenade, BOUNCE_Classic })
	{
		EXPECT_EQ(type & ~uint32_t(BOUNCE_TypeMask), 0u) << type;
	}
	EXPECT_EQ(BOUNCE_DehackedMissile, 0x41006u);
	EXPECT_EQ(BOUNCE_DehackedThing, 0x4102Fu);
}

}
