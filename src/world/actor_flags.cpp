// The actor flag tables and the work on flags by name: lookups, tests and
// changes of the flag words, the deprecated flags that stand for property
// values, and the script fields that expose each flag.

#include "world/actor_flags.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "console/printf.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"

// The flag words are members of a class with a virtual table; their
// positions are still fixed for the compiler in use, which is all the table
// needs.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
constexpr int ReadOnlyFlag = VARF_Native | VARF_ReadOnly | VARF_InternalAccess;
constexpr VersionInfo NoDeprecation { 0, 0, 0 };
constexpr VersionInfo CodedDeprecation { 4, 13, 0 };

#define WordFlag(mask, name, word, varflags) \
	FFlagDef { uint32_t(mask), name, int(offsetof(AActor, word)), int(sizeof(AActor::word)), varflags, NoDeprecation }
#define CodedFlag(code, name) FFlagDef { uint32_t(code), name, -1, 0, VARF_Deprecated, CodedDeprecation }
#define InertFlag(name, varflags) FFlagDef { 0, name, -1, 0, varflags, NoDeprecation }

FFlagDef ActorFlagDefs[] = {
	WordFlag(0x1, "SPECIAL", flags, VARF_Native),
	WordFlag(0x2, "SOLID", flags, VARF_Native),
	WordFlag(0x4, "SHOOTABLE", flags, VARF_Native),
	WordFlag(0x8, "NOSECTOR", flags, ReadOnlyFlag),
	WordFlag(0x10, "NOBLOCKMAP", flags, ReadOnlyFlag),
	WordFlag(0x20, "AMBUSH", flags, VARF_Native),
	WordFlag(0x40, "JUSTHIT", flags, VARF_Native),
	WordFlag(0x80, "JUSTATTACKED", flags, VARF_Native),
	WordFlag(0x100, "SPAWNCEILING", flags, VARF_Native),
	WordFlag(0x200, "NOGRAVITY", flags, VARF_Native),
	WordFlag(0x400, "DROPOFF", flags, VARF_Native),
	WordFlag(0x800, "PICKUP", flags, VARF_Native),
	WordFlag(0x1000, "NOCLIP", flags, VARF_Native),
	WordFlag(0x4000, "FLOAT", flags, VARF_Native),
	WordFlag(0x8000, "TELEPORT", flags, VARF_Native),
	WordFlag(0x10000, "MISSILE", flags, VARF_Native),
	WordFlag(0x20000, "DROPPED", flags, VARF_Native),
	WordFlag(0x40000, "SHADOW", flags, VARF_Native),
	WordFlag(0x80000, "NOBLOOD", flags, VARF_Native),
	WordFlag(0x100000, "CORPSE", flags, VARF_Native),
	WordFlag(0x200000, "INFLOAT", flags, VARF_Native),
	WordFlag(0x400000, "COUNTKILL", flags, VARF_Native),
	WordFlag(0x800000, "COUNTITEM", flags, VARF_Native),
	WordFlag(0x1000000, "SKULLFLY", flags, VARF_Native),
	WordFlag(0x2000000, "NOTDMATCH", flags, VARF_Native),
	WordFlag(0x4000000, "SPAWNSOUNDSOURCE", flags, VARF_Native),
	WordFlag(0x8000000, "FRIENDLY", flags, VARF_Native),
	WordFlag(0x20000000, "NOLIFTDROP", flags, VARF_Native),
	WordFlag(0x40000000, "STEALTH", flags, VARF_Native),
	WordFlag(0x80000000, "ICECORPSE", flags, VARF_Native),
	WordFlag(0x1, "DONTREFLECT", flags2, VARF_Native),
	WordFlag(0x2, "WINDTHRUST", flags2, VARF_Native),
	WordFlag(0x4, "DONTSEEKINVISIBLE", flags2, VARF_Native),
	WordFlag(0x8, "BLASTED", flags2, VARF_Native),
	WordFlag(0x20, "FLOORCLIP", flags2, VARF_Native),
	WordFlag(0x40, "SPAWNFLOAT", flags2, VARF_Native),
	WordFlag(0x80, "NOTELEPORT", flags2, VARF_Native),
	WordFlag(0x100, "RIPPER", flags2, VARF_Native),
	WordFlag(0x200, "PUSHABLE", flags2, VARF_Native),
	WordFlag(0x400, "SLIDESONWALLS", flags2, VARF_Native),
	WordFlag(0x1000, "CANPASS", flags2, VARF_Native),
	WordFlag(0x2000, "CANNOTPUSH", flags2, VARF_Native),
	WordFlag(0x4000, "THRUGHOST", flags2, VARF_Native),
	WordFlag(0x8000, "BOSS", flags2, VARF_Native),
	WordFlag(0x10000, "DONTTRANSLATE", flags2, VARF_Native),
	WordFlag(0x20000, "NODAMAGETHRUST", flags2, VARF_Native),
	WordFlag(0x40000, "TELESTOMP", flags2, VARF_Native),
	WordFlag(0x80000, "FLOATBOB", flags2, VARF_Native),
	WordFlag(0x100000, "THRUACTORS", flags2, VARF_Native),
	WordFlag(0x200000, "ACTIVATEIMPACT", flags2, VARF_Native),
	WordFlag(0x400000, "CANPUSHWALLS", flags2, VARF_Native),
	WordFlag(0x800000, "ACTIVATEMCROSS", flags2, VARF_Native),
	WordFlag(0x1000000, "ACTIVATEPCROSS", flags2, VARF_Native),
	WordFlag(0x2000000, "CANTLEAVEFLOORPIC", flags2, VARF_Native),
	WordFlag(0x4000000, "NONSHOOTABLE", flags2, VARF_Native),
	WordFlag(0x8000000, "INVULNERABLE", flags2, VARF_Native),
	WordFlag(0x10000000, "DORMANT", flags2, VARF_Native),
	WordFlag(0x40000000, "SEEKERMISSILE", flags2, VARF_Native),
	WordFlag(0x80000000, "REFLECTIVE", flags2, VARF_Native),
	WordFlag(0x1, "FLOORHUGGER", flags3, VARF_Native),
	WordFlag(0x2, "CEILINGHUGGER", flags3, VARF_Native),
	WordFlag(0x4, "NORADIUSDMG", flags3, VARF_Native),
	WordFlag(0x8, "GHOST", flags3, VARF_Native),
	WordFlag(0x10, "ALWAYSPUFF", flags3, VARF_Native),
	WordFlag(0x20, "SPECIALFLOORCLIP", flags3, VARF_Native),
	WordFlag(0x40, "DONTSPLASH", flags3, VARF_Native),
	WordFlag(0x100, "DONTOVERLAP", flags3, VARF_Native),
	WordFlag(0x200, "DONTMORPH", flags3, VARF_Native),
	WordFlag(0x400, "DONTSQUASH", flags3, VARF_Native),
	WordFlag(0x800, "EXPLOCOUNT", flags3, VARF_Native),
	WordFlag(0x1000, "FULLVOLACTIVE", flags3, VARF_Native),
	WordFlag(0x2000, "ISMONSTER", flags3, VARF_Native),
	WordFlag(0x4000, "SKYEXPLODE", flags3, VARF_Native),
	WordFlag(0x8000, "STAYMORPHED", flags3, VARF_Native),
	WordFlag(0x10000, "DONTBLAST", flags3, VARF_Native),
	WordFlag(0x20000, "CANBLAST", flags3, VARF_Native),
	WordFlag(0x40000, "NOTARGET", flags3, VARF_Native),
	WordFlag(0x80000, "DONTGIB", flags3, VARF_Native),
	WordFlag(0x100000, "NOBLOCKMONST", flags3, VARF_Native),
	WordFlag(0x400000, "FULLVOLDEATH", flags3, VARF_Native),
	WordFlag(0x800000, "AVOIDMELEE", flags3, VARF_Native),
	WordFlag(0x1000000, "SCREENSEEKER", flags3, VARF_Native),
	WordFlag(0x2000000, "FOILINVUL", flags3, VARF_Native),
	WordFlag(0x4000000, "NOTELEOTHER", flags3, VARF_Native),
	WordFlag(0x8000000, "BLOODLESSIMPACT", flags3, VARF_Native),
	WordFlag(0x10000000, "NOEXPLODEFLOOR", flags3, VARF_Native),
	WordFlag(0x40000000, "PUFFONACTORS", flags3, VARF_Native),
	WordFlag(0x2, "QUICKTORETALIATE", flags4, VARF_Native),
	WordFlag(0x4, "NOICEDEATH", flags4, VARF_Native),
	WordFlag(0x8, "BOSSDEATH", flags4, VARF_Native),
	WordFlag(0x10, "RANDOMIZE", flags4, VARF_Native),
	WordFlag(0x20, "NOSKIN", flags4, VARF_Native),
	WordFlag(0x40, "FIXMAPTHINGPOS", flags4, VARF_Native),
	WordFlag(0x80, "ACTLIKEBRIDGE", flags4, VARF_Native),
	WordFlag(0x100, "STRIFEDAMAGE", flags4, VARF_Native),
	WordFlag(0x200, "CANUSEWALLS", flags4, VARF_Native),
	WordFlag(0x1000, "FORCERADIUSDMG", flags4, VARF_Native),
	WordFlag(0x2000, "DONTFALL", flags4, VARF_Native),
	WordFlag(0x4000, "SEESDAGGERS", flags4, VARF_Native),
	WordFlag(0x8000, "INCOMBAT", flags4, VARF_Native),
	WordFlag(0x10000, "LOOKALLAROUND", flags4, VARF_Native),
	WordFlag(0x20000, "STANDSTILL", flags4, VARF_Native),
	WordFlag(0x40000, "SPECTRAL", flags4, VARF_Native),
	WordFlag(0x100000, "NOSPLASHALERT", flags4, VARF_Native),
	WordFlag(0x200000, "SYNCHRONIZED", flags4, VARF_Native),
	WordFlag(0x400000, "NOTARGETSWITCH", flags4, VARF_Native),
	WordFlag(0x1000000, "DONTHARMCLASS", flags4, VARF_Native),
	WordFlag(0x2000000, "SHIELDREFLECT", flags4, VARF_Native),
	WordFlag(0x4000000, "DEFLECT", flags4, VARF_Native),
	WordFlag(0x8000000, "ALLOWPARTICLES", flags4, VARF_Native),
	WordFlag(0x10000000, "NOEXTREMEDEATH", flags4, VARF_Native),
	WordFlag(0x20000000, "EXTREMEDEATH", flags4, VARF_Native),
	WordFlag(0x40000000, "FRIGHTENED", flags4, VARF_Native),
	WordFlag(0x1, "DONTDRAIN", flags5, VARF_Native),
	WordFlag(0x2, "GETOWNER", flags5, VARF_Native),
	WordFlag(0x4, "NODROPOFF", flags5, VARF_Native),
	WordFlag(0x8, "NOFORWARDFALL", flags5, VARF_Native),
	WordFlag(0x10, "COUNTSECRET", flags5, VARF_Native),
	WordFlag(0x40, "NODAMAGE", flags5, VARF_Native),
	WordFlag(0x100, "BLOODSPLATTER", flags5, VARF_Native),
	WordFlag(0x200, "OLDRADIUSDMG", flags5, VARF_Native),
	WordFlag(0x400, "DEHEXPLOSION", flags5, VARF_Native),
	WordFlag(0x800, "PIERCEARMOR", flags5, VARF_Native),
	WordFlag(0x1000, "NOBLOODDECALS", flags5, VARF_Native),
	WordFlag(0x2000, "USESPECIAL", flags5, VARF_Native),
	WordFlag(0x4000, "NOPAIN", flags5, VARF_Native),
	WordFlag(0x8000, "ALWAYSFAST", flags5, VARF_Native),
	WordFlag(0x10000, "NEVERFAST", flags5, VARF_Native),
	WordFlag(0x20000, "ALWAYSRESPAWN", flags5, VARF_Native),
	WordFlag(0x40000, "NEVERRESPAWN", flags5, VARF_Native),
	WordFlag(0x80000, "DONTRIP", flags5, VARF_Native),
	WordFlag(0x100000, "NOINFIGHTING", flags5, VARF_Native),
	WordFlag(0x200000, "NOINTERACTION", flags5, VARF_Native),
	WordFlag(0x400000, "NOTIMEFREEZE", flags5, VARF_Native),
	WordFlag(0x800000, "PUFFGETSOWNER", flags5, VARF_Native),
	WordFlag(0x1000000, "SPECIALFIREDAMAGE", flags5, VARF_Native),
	WordFlag(0x2000000, "SUMMONEDMONSTER", flags5, VARF_Native),
	WordFlag(0x4000000, "NOVERTICALMELEERANGE", flags5, VARF_Native),
	WordFlag(0x8000000, "BRIGHT", flags5, VARF_Native),
	WordFlag(0x10000000, "CANTSEEK", flags5, VARF_Native),
	WordFlag(0x40000000, "PAINLESS", flags5, VARF_Native),
	WordFlag(0x80000000, "MOVEWITHSECTOR", flags5, VARF_Native),
	WordFlag(0x1, "NOBOSSRIP", flags6, VARF_Native),
	WordFlag(0x2, "THRUSPECIES", flags6, VARF_Native),
	WordFlag(0x4, "MTHRUSPECIES", flags6, VARF_Native),
	WordFlag(0x8, "FORCEPAIN", flags6, VARF_Native),
	WordFlag(0x10, "NOFEAR", flags6, VARF_Native),
	WordFlag(0x20, "BUMPSPECIAL", flags6, VARF_Native),
	WordFlag(0x40, "DONTHARMSPECIES", flags6, VARF_Native),
	WordFlag(0x80, "STEPMISSILE", flags6, VARF_Native),
	WordFlag(0x100, "NOTELEFRAG", flags6, VARF_Native),
	WordFlag(0x200, "TOUCHY", flags6, VARF_Native),
	WordFlag(0x400, "CANJUMP", flags6, VARF_Native),
	WordFlag(0x800, "JUMPDOWN", flags6, VARF_Native),
	WordFlag(0x1000, "VULNERABLE", flags6, VARF_Native),
	WordFlag(0x10000, "NOTRIGGER", flags6, VARF_Native),
	WordFlag(0x80000, "BLOCKEDBYSOLIDACTORS", flags6, VARF_Native),
	WordFlag(0x100000, "ADDITIVEPOISONDAMAGE", flags6, VARF_Native),
	WordFlag(0x200000, "ADDITIVEPOISONDURATION", flags6, VARF_Native),
	WordFlag(0x400000, "NOMENU", flags6, VARF_Native),
	WordFlag(0x1000000, "SEEINVISIBLE", flags6, VARF_Native),
	WordFlag(0x2000000, "DONTCORPSE", flags6, VARF_Native),
	WordFlag(0x4000000, "POISONALWAYS", flags6, VARF_Native),
	WordFlag(0x8000000, "DOHARMSPECIES", flags6, VARF_Native),
	WordFlag(0x20000000, "NOTAUTOAIMED", flags6, VARF_Native),
	WordFlag(0x40000000, "NOTONAUTOMAP", flags6, VARF_Native),
	WordFlag(0x80000000, "RELATIVETOFLOOR", flags6, VARF_Native),
	WordFlag(0x1, "NEVERTARGET", flags7, VARF_Native),
	WordFlag(0x2, "NOTELESTOMP", flags7, VARF_Native),
	WordFlag(0x4, "ALWAYSTELEFRAG", flags7, VARF_Native),
	WordFlag(0x10, "WEAPONSPAWN", flags7, VARF_Native),
	WordFlag(0x20, "HARMFRIENDS", flags7, VARF_Native),
	WordFlag(0x40, "BUDDHA", flags7, VARF_Native),
	WordFlag(0x80, "FOILBUDDHA", flags7, VARF_Native),
	WordFlag(0x100, "DONTTHRUST", flags7, VARF_Native),
	WordFlag(0x200, "ALLOWPAIN", flags7, VARF_Native),
	WordFlag(0x400, "CAUSEPAIN", flags7, VARF_Native),
	WordFlag(0x800, "THRUREFLECT", flags7, VARF_Native),
	WordFlag(0x1000, "MIRRORREFLECT", flags7, VARF_Native),
	WordFlag(0x2000, "AIMREFLECT", flags7, VARF_Native),
	WordFlag(0x4000, "HITTARGET", flags7, VARF_Native),
	WordFlag(0x8000, "HITMASTER", flags7, VARF_Native),
	WordFlag(0x10000, "HITTRACER", flags7, VARF_Native),
	WordFlag(0x40000, "NODECAL", flags7, VARF_Native),
	WordFlag(0x80000, "FORCEDECAL", flags7, VARF_Native),
	WordFlag(0x100000, "LAXTELEFRAGDMG", flags7, VARF_Native),
	WordFlag(0x200000, "ICESHATTER", flags7, VARF_Native),
	WordFlag(0x400000, "ALLOWTHRUFLAGS", flags7, VARF_Native),
	WordFlag(0x800000, "USEKILLSCRIPTS", flags7, VARF_Native),
	WordFlag(0x1000000, "NOKILLSCRIPTS", flags7, VARF_Native),
	WordFlag(0x2000000, "SPRITEANGLE", flags7, VARF_Native),
	WordFlag(0x4000000, "SMASHABLE", flags7, VARF_Native),
	WordFlag(0x8000000, "NOSHIELDREFLECT", flags7, VARF_Native),
	WordFlag(0x10000000, "FORCEZERORADIUSDMG", flags7, VARF_Native),
	WordFlag(0x20000000, "NOINFIGHTSPECIES", flags7, VARF_Native),
	WordFlag(0x40000000, "FORCEINFIGHTING", flags7, VARF_Native),
	WordFlag(0x1, "FRIGHTENING", flags8, VARF_Native),
	WordFlag(0x4, "BLOCKASPLAYER", flags8, VARF_Native),
	WordFlag(0x8, "DONTFACETALKER", flags8, VARF_Native),
	WordFlag(0x10, "HITOWNER", flags8, VARF_Native),
	WordFlag(0x20, "NOFRICTION", flags8, VARF_Native),
	WordFlag(0x40, "NOFRICTIONBOUNCE", flags8, VARF_Native),
	WordFlag(0x80, "RETARGETAFTERSLAM", flags8, VARF_Native),
	WordFlag(0x200, "STOPRAILS", flags8, VARF_Native),
	WordFlag(0x400, "ABSVIEWANGLES", flags8, VARF_Native),
	WordFlag(0x800, "FALLDAMAGE", flags8, VARF_Native),
	WordFlag(0x1000, "MINVISIBLE", flags8, VARF_Native),
	WordFlag(0x2000, "MVISBLOCKED", flags8, VARF_Native),
	WordFlag(0x8000, "ALLOWTHRUBITS", flags8, VARF_Native),
	WordFlag(0x10000, "FULLVOLSEE", flags8, VARF_Native),
	WordFlag(0x20000, "E1M8BOSS", flags8, VARF_Native),
	WordFlag(0x40000, "E2M8BOSS", flags8, VARF_Native),
	WordFlag(0x80000, "E3M8BOSS", flags8, VARF_Native),
	WordFlag(0x100000, "E4M8BOSS", flags8, VARF_Native),
	WordFlag(0x200000, "E4M6BOSS", flags8, VARF_Native),
	WordFlag(0x400000, "MAP07BOSS1", flags8, VARF_Native),
	WordFlag(0x800000, "MAP07BOSS2", flags8, VARF_Native),
	WordFlag(0x1000000, "AVOIDHAZARDS", flags8, VARF_Native),
	WordFlag(0x2000000, "STAYONLIFT", flags8, VARF_Native),
	WordFlag(0x4000000, "DONTFOLLOWPLAYERS", flags8, VARF_Native),
	WordFlag(0x8000000, "SEEFRIENDLYMONSTERS", flags8, VARF_Native),
	WordFlag(0x10000000, "CROSSLINECHECK", flags8, VARF_Native),
	WordFlag(0x20000000, "MASTERNOSEE", flags8, VARF_Native),
	WordFlag(0x40000000, "ADDLIGHTLEVEL", flags8, VARF_Native),
	WordFlag(0x80000000, "ONLYSLAMSOLID", flags8, VARF_Native),
	WordFlag(0x1, "SHADOWAIM", flags9, VARF_Native),
	WordFlag(0x2, "DOSHADOWBLOCK", flags9, VARF_Native),
	WordFlag(0x4, "SHADOWBLOCK", flags9, VARF_Native),
	WordFlag(0x8, "SHADOWAIMVERT", flags9, VARF_Native),
	WordFlag(0x10, "DECOUPLEDANIMATIONS", flags9, VARF_Native),
	WordFlag(0x20, "NOSECTORDAMAGE", flags9, VARF_Native),
	WordFlag(0x40, "ISPUFF", flags9, ReadOnlyFlag),
	WordFlag(0x80, "FORCESECTORDAMAGE", flags9, VARF_Native),
	WordFlag(0x100, "NOAUTOOFFSKULLFLY", flags9, VARF_Native),
	WordFlag(0x1, "XFLIP", renderflags, VARF_Native),
	WordFlag(0x2, "YFLIP", renderflags, VARF_Native),
	WordFlag(0x1000, "WALLSPRITE", renderflags, VARF_Native),
	WordFlag(0x2000, "FLATSPRITE", renderflags, VARF_Native),
	WordFlag(0x8000, "INVISIBLE", renderflags, VARF_Native),
	WordFlag(0x10000, "FORCEYBILLBOARD", renderflags, VARF_Native),
	WordFlag(0x20000, "FORCEXYBILLBOARD", renderflags, VARF_Native),
	WordFlag(0x40000, "ROLLSPRITE", renderflags, VARF_Native),
	WordFlag(0x80000, "DONTFLIP", renderflags, VARF_Native),
	WordFlag(0x100000, "ROLLCENTER", renderflags, VARF_Native),
	WordFlag(0x200000, "MASKROTATION", renderflags, VARF_Native),
	WordFlag(0x400000, "ABSMASKANGLE", renderflags, VARF_Native),
	WordFlag(0x800000, "ABSMASKPITCH", renderflags, VARF_Native),
	WordFlag(0x1000000, "INTERPOLATEANGLES", renderflags, VARF_Native),
	WordFlag(0x4000000, "DONTINTERPOLATE", renderflags, VARF_Native),
	WordFlag(0x8000000, "SPRITEFLIP", renderflags, VARF_Native),
	WordFlag(0x10000000, "ORVIKTRANS", renderflags, VARF_Native),
	WordFlag(0x20000000, "CASTSPRITESHADOW", renderflags, VARF_Native),
	WordFlag(0x80000000, "NOSPRITESHADOW", renderflags, VARF_Native),
	WordFlag(0x1, "INVISIBLEINMIRRORS", renderflags2, VARF_Native),
	WordFlag(0x2, "ONLYVISIBLEINMIRRORS", renderflags2, VARF_Native),
	WordFlag(0x4, "BILLBOARDFACECAMERA", renderflags2, VARF_Native),
	WordFlag(0x8, "BILLBOARDNOFACECAMERA", renderflags2, VARF_Native),
	WordFlag(0x10, "FLIPSPRITEOFFSETX", renderflags2, VARF_Native),
	WordFlag(0x20, "FLIPSPRITEOFFSETY", renderflags2, VARF_Native),
	WordFlag(0x40, "CAMFOLLOWSPLAYER", renderflags2, VARF_Native),
	WordFlag(0x80, "ISOMETRICSPRITES", renderflags2, VARF_Native),
	WordFlag(0x100, "SQUAREPIXELS", renderflags2, VARF_Native),
	WordFlag(0x200, "STRETCHPIXELS", renderflags2, VARF_Native),
	WordFlag(0x400, "LIGHTMULTALPHA", renderflags2, VARF_Native),
	WordFlag(0x1, "ROCKETTRAIL", effects, VARF_Native),
	WordFlag(0x2, "GRENADETRAIL", effects, VARF_Native),
	WordFlag(0x40, "VISIBILITYPULSE", effects, VARF_Native),
	WordFlag(0x1, "BOUNCEONWALLS", bounceflags, VARF_Native),
	WordFlag(0x2, "BOUNCEONFLOORS", bounceflags, VARF_Native),
	WordFlag(0x4, "BOUNCEONCEILINGS", bounceflags, VARF_Native),
	WordFlag(0x8, "ALLOWBOUNCEONACTORS", bounceflags, VARF_Native),
	WordFlag(0x10, "BOUNCEONACTORS", bounceflags, VARF_Native),
	WordFlag(0x20, "BOUNCEAUTOOFF", bounceflags, VARF_Native),
	WordFlag(0x40, "BOUNCELIKEHERETIC", bounceflags, VARF_Native),
	WordFlag(0x100, "NOWALLBOUNCESND", bounceflags, VARF_Native),
	WordFlag(0x200, "NOBOUNCESOUND", bounceflags, VARF_Native),
	WordFlag(0x400, "EXPLODEONWATER", bounceflags, VARF_Native),
	WordFlag(0x800, "CANBOUNCEWATER", bounceflags, VARF_Native),
	WordFlag(0x1000, "MBFBOUNCER", bounceflags, VARF_Native),
	WordFlag(0x2000, "BOUNCEAUTOOFFFLOORONLY", bounceflags, VARF_Native),
	WordFlag(0x4000, "USEBOUNCESTATE", bounceflags, VARF_Native),
	WordFlag(0x8000, "DONTBOUNCEONSHOOTABLES", bounceflags, VARF_Native),
	WordFlag(0x10000, "BOUNCEONUNRIPPABLES", bounceflags, VARF_Native),
	WordFlag(0x20000, "DONTBOUNCEONSKY", bounceflags, VARF_Native),
	WordFlag(0x80000, "KEEPBOUNCEANGLE", bounceflags, VARF_Native),
	WordFlag(0x100000, "BOUNCEMODIFIESPITCH", bounceflags, VARF_Native),
	// The object bit that keeps an object out of savegames.
	FFlagDef { FlagTransient, "NOSAVEGAME", int(DObject::FlagsOffset), 4, VARF_Native, NoDeprecation },
	CodedFlag(DEPF_MISSILEMORE, "MISSILEMORE"),
	CodedFlag(DEPF_MISSILEEVENMORE, "MISSILEEVENMORE"),
};

// Names that old definitions use: property values in flag form, flags that
// no longer do anything and the flags of other engines' definitions.
FFlagDef MoreFlagDefs[] = {
	CodedFlag(DEPF_FIREDAMAGE, "FIREDAMAGE"),
	CodedFlag(DEPF_ICEDAMAGE, "ICEDAMAGE"),
	CodedFlag(DEPF_LOWGRAVITY, "LOWGRAVITY"),
	CodedFlag(DEPF_LONGMELEERANGE, "LONGMELEERANGE"),
	CodedFlag(DEPF_SHORTMISSILERANGE, "SHORTMISSILERANGE"),
	CodedFlag(DEPF_QUARTERGRAVITY, "QUARTERGRAVITY"),
	CodedFlag(DEPF_FIRERESIST, "FIRERESIST"),
	CodedFlag(DEPF_HERETICBOUNCE, "HERETICBOUNCE"),
	CodedFlag(DEPF_HEXENBOUNCE, "HEXENBOUNCE"),
	CodedFlag(DEPF_DOOMBOUNCE, "DOOMBOUNCE"),
	CodedFlag(DEPF_HIGHERMPROB, "HIGHERMPROB"),
	InertFlag("FASTER", VARF_Deprecated),
	InertFlag("FASTMELEE", VARF_Deprecated),
	InertFlag("EXPLODEONDEATH", VARF_Deprecated),
	WordFlag(0x1000000, "DONTHURTSPECIES", flags4, VARF_Native | VARF_Deprecated),
	InertFlag("BLUETEAM", 0),
	InertFlag("REDTEAM", 0),
	InertFlag("USESPECIAL", 0),
	InertFlag("BASEHEALTH", 0),
	InertFlag("SUPERHEALTH", 0),
	InertFlag("BASEARMOR", 0),
	InertFlag("SUPERARMOR", 0),
	InertFlag("SCOREPILLAR", 0),
	InertFlag("NODE", 0),
	InertFlag("USESTBOUNCESOUND", 0),
	InertFlag("DONTIDENTIFYTARGET", 0),
	InertFlag("NONETID", 0),
	InertFlag("ALLOWCLIENTSPAWN", 0),
	InertFlag("CLIENTSIDEONLY", 0),
	InertFlag("SERVERSIDEONLY", 0),
};

// Engine state that scripts may read but definitions may not set.
FFlagDef InternalActorFlagDefs[] = {
	WordFlag(0x10000000, "UNMORPHED", flags, VARF_Native),
	WordFlag(0x10, "FLY", flags2, VARF_Native),
	WordFlag(0x800, "ONMOBJ", flags2, VARF_Native),
	WordFlag(0x20000000, "ARGSDEFINED", flags2, VARF_Native),
	WordFlag(0x80, "NOSIGHTCHECK", flags3, VARF_Native),
	WordFlag(0x200000, "CRASHED", flags3, VARF_Native),
	WordFlag(0x20000000, "WARNBOT", flags3, VARF_Native),
	WordFlag(0x80000000, "HUNTPLAYERS", flags3, VARF_Native),
	WordFlag(0x1, "NOHATEPLAYERS", flags4, VARF_Native),
	WordFlag(0x80000, "SCROLLMOVE", flags4, VARF_Native),
	WordFlag(0x800000, "VFRICTION", flags4, VARF_Native),
	WordFlag(0x80000000, "BOSSSPAWNED", flags4, VARF_Native),
	WordFlag(0x20, "AVOIDINGDROPOFF", flags5, VARF_Native),
	WordFlag(0x80, "CHASEGOAL", flags5, VARF_Native),
	WordFlag(0x20000000, "INCONVERSATION", flags5, VARF_Native),
	WordFlag(0x2000, "ARMED", flags6, VARF_Native),
	WordFlag(0x4000, "FALLING", flags6, VARF_Native),
	WordFlag(0x8000, "LINEDONE", flags6, VARF_Native),
	WordFlag(0x20000, "SHATTERING", flags6, VARF_Native),
	WordFlag(0x40000, "KILLED", flags6, VARF_Native),
	WordFlag(0x800000, "BOSSCUBE", flags6, VARF_Native),
	WordFlag(0x10000000, "INTRYMOVE", flags6, VARF_Native),
	WordFlag(0x8, "HANDLENODELAY", flags7, VARF_Native),
	WordFlag(0x20000, "FLYCHEAT", flags7, VARF_Native),
	WordFlag(0x80000000, "INCHASE", flags7, VARF_Native),
	WordFlag(0x20, "RESPAWNINVUL", effects, VARF_Native),
};

#undef WordFlag
#undef CodedFlag
#undef InertFlag

enum : int
{
	UseByName = 1,
	UseAsField = 2,
};

struct FFlagList
{
	FFlagDef* Defs;
	int NumDefs;
	int Use;
};

FFlagList FlagLists[] = {
	{ ActorFlagDefs, int(std::size(ActorFlagDefs)), UseByName | UseAsField },
	{ MoreFlagDefs, int(std::size(MoreFlagDefs)), UseByName },
	{ InternalActorFlagDefs, int(std::size(InternalActorFlagDefs)), UseAsField },
};

// All three tables belong to the root actor class.
const char* const FlagListClassName = "Actor";

const FFlagDef* FindFlagInList(const FFlagList& list, const char* name)
{
	int low = 0;
	int high = list.NumDefs - 1;
	while (low <= high)
	{
		const int middle = (low + high) / 2;
		const int result = strcasecmp(name, list.Defs[middle].name);
		if (result == 0)
		{
			return &list.Defs[middle];
		}
		if (result > 0)
		{
			low = middle + 1;
		}
		else
		{
			high = middle - 1;
		}
	}
	return nullptr;
}

// A flag declared by a script class. Definitions of old style may name such
// flags without the class; strict lookups (script default blocks) must
// qualify the ones marked for that.
std::optional<FFlagDef> FindScriptFlag(const PClass* type, const char* part1, const char* part2, bool strict)
{
	if (type == nullptr)
	{
		return std::nullopt;
	}
	FString symbolName = part2 == nullptr ? FStringf("@flagdef@%s", part1) : FStringf("@flagdef@%s.%s", part1, part2);
	FName name(symbolName.GetChars(), true);
	if (name == NAME_None)
	{
		return std::nullopt;
	}
	PSymbol* symbol = type->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PPropFlag)))
	{
		return std::nullopt;
	}
	auto* flag = static_cast<PPropFlag*>(symbol);
	if (part2 == nullptr && strict && flag->UnprefixedAlias)
	{
		return std::nullopt;
	}
	FFlagDef def { 0, "", -1, 4, 0, NoDeprecation };
	if (flag->Field != nullptr)
	{
		def.flagbit = 1u << flag->BitValue;
		def.structoffset = int(flag->Field->Offset);
	}
	else
	{
		// Without a backing field the number is a deprecated-flag code.
		def.flagbit = uint32_t(flag->BitValue);
		def.varflags = flag->BitValue > 0 ? int(VARF_Deprecated) : 0;
	}
	return def;
}

void SetBounceType(AActor* actor, bool set, uint32_t bits)
{
	actor->bounceflags &= ~uint32_t(BOUNCE_TypeMask);
	if (set)
	{
		actor->bounceflags |= bits;
	}
}

bool MissileChanceIs(double value, double wanted)
{
	return value == wanted;
}
}

namespace
{
bool TablesSorted = false;
}

void SortFlagTables()
{
	if (TablesSorted)
	{
		return;
	}
	for (FFlagList& list : FlagLists)
	{
		std::sort(list.Defs, list.Defs + list.NumDefs,
			[](const FFlagDef& a, const FFlagDef& b) { return strcasecmp(a.name, b.name) < 0; });
	}
	TablesSorted = true;
}

std::optional<FFlagDef> FindFlagByFullName(AActor* actor, const char* flagname)
{
	const char* dot = strchr(flagname, '.');
	if (dot == nullptr)
	{
		return FindFlag(actor->GetClass(), flagname, nullptr, false);
	}
	FString part1(flagname, size_t(dot - flagname));
	return FindFlag(actor->GetClass(), part1.GetChars(), dot + 1, false);
}

int FlagTableSize(int table)
{
	return table >= 0 && table < int(std::size(FlagLists)) ? FlagLists[table].NumDefs : 0;
}

std::optional<FFlagDef> FindFlag(const PClass* type, const char* part1, const char* part2, bool strict)
{
	SortFlagTables();
	if (auto scriptFlag = FindScriptFlag(type, part1, part2, strict))
	{
		return scriptFlag;
	}
	if (part2 != nullptr)
	{
		for (const FFlagList& list : FlagLists)
		{
			if (strcasecmp(FlagListClassName, part1) != 0)
			{
				continue;
			}
			// The first table of that class; all belong to the actor class.
			const PClass* owner = PClass::FindClass(FlagListClassName);
			if (type == nullptr || owner == nullptr || !type->IsDescendantOf(owner))
			{
				return std::nullopt;
			}
			const FFlagDef* found = FindFlagInList(list, part2);
			return found != nullptr ? std::optional<FFlagDef>(*found) : std::nullopt;
		}
		return std::nullopt;
	}
	const PClass* owner = PClass::FindClass(FlagListClassName);
	if (type == nullptr || owner == nullptr || !type->IsDescendantOf(owner))
	{
		return std::nullopt;
	}
	const int tables = strict ? 2 : int(std::size(FlagLists));
	for (int i = 0; i < tables; i++)
	{
		if (!(FlagLists[i].Use & UseByName))
		{
			continue;
		}
		if (const FFlagDef* found = FindFlagInList(FlagLists[i], part1))
		{
			return *found;
		}
	}
	return std::nullopt;
}

const char* GetFlagName(unsigned flagbit, int flagoffset)
{
	for (const FFlagDef& def : ActorFlagDefs)
	{
		if (def.flagbit == flagbit && def.structoffset == flagoffset)
		{
			return def.name;
		}
	}
	return "(unknown)";
}

int CheckActorFlag(AActor* actor, const FFlagDef& flag)
{
	if (flag.structoffset < 0)
	{
		return CheckDeprecatedFlags(actor, int(flag.flagbit));
	}
	const auto* base = reinterpret_cast<const uint8_t*>(actor) + flag.structoffset;
	if (flag.fieldsize == 4)
	{
		uint32_t word;
		memcpy(&word, base, sizeof(word));
		return int(word & flag.flagbit);
	}
	return *base & flag.flagbit;
}

int CheckActorFlag(AActor* actor, const char* flagname, bool printerror)
{
	std::optional<FFlagDef> flag = FindFlagByFullName(actor, flagname);
	if (!flag)
	{
		if (printerror)
		{
			Printf("Unknown flag '%s' in '%s'\n", flagname, actor->GetClass()->TypeName());
		}
		return 0;
	}
	return CheckActorFlag(actor, *flag);
}

void HandleDeprecatedFlags(AActor* defaults, bool set, int index)
{
	switch (index)
	{
	case DEPF_FIREDAMAGE:
		defaults->DamageType = set ? FName("Fire") : FName(NAME_None);
		break;
	case DEPF_ICEDAMAGE:
		defaults->DamageType = set ? FName("Ice") : FName(NAME_None);
		break;
	case DEPF_LOWGRAVITY:
		defaults->Gravity = set ? 1. / 8 : 1.;
		break;
	case DEPF_LONGMELEERANGE:
		defaults->meleethreshold = set ? 196. : 0.;
		break;
	case DEPF_SHORTMISSILERANGE:
		defaults->maxtargetrange = set ? 896. : 0.;
		break;
	case DEPF_PICKUPFLASH:
	{
		auto* slot = static_cast<PClass**>(defaults->ScriptVar(FName("PickupFlash"), nullptr));
		*slot = set ? FindClassTentativeChecked("PickupFlash", RUNTIME_CLASS(AActor)) : nullptr;
		break;
	}
	case DEPF_QUARTERGRAVITY:
		defaults->Gravity = set ? 1. / 4 : 1.;
		break;
	case DEPF_FIRERESIST:
		SetDamageFactor(defaults->GetClass(), FName("Fire"), set ? 0.5 : 1.);
		break;
	// The compatibility bounce types include the unnamed bit 0x80.
	case DEPF_HERETICBOUNCE:
		SetBounceType(defaults, set, 0xC6);
		break;
	case DEPF_HEXENBOUNCE:
		SetBounceType(defaults, set, 0x8F);
		break;
	case DEPF_DOOMBOUNCE:
		SetBounceType(defaults, set, 0xAF);
		break;
	case DEPF_INTERHUBSTRIP:
		*static_cast<int*>(defaults->ScriptVar(FName("InterHubAmount"), nullptr)) = set ? 0 : 1;
		break;
	case DEPF_HIGHERMPROB:
		defaults->MinMissileChance = set ? 160 : 200;
		break;
	// MISSILEMORE and MISSILEEVENMORE combine: both give the smallest
	// multiplier, and clearing one leaves the other's.
	case DEPF_MISSILEMORE:
		if (set)
		{
			defaults->missilechancemult = MissileChanceIs(defaults->missilechancemult, 0.125) ? 0.0625 : 0.5;
		}
		else
		{
			defaults->missilechancemult = MissileChanceIs(defaults->missilechancemult, 0.0625) ? 0.125 : 1.;
		}
		break;
	case DEPF_MISSILEEVENMORE:
		if (set)
		{
			defaults->missilechancemult = MissileChanceIs(defaults->missilechancemult, 0.5) ? 0.0625 : 0.125;
		}
		else
		{
			defaults->missilechancemult = MissileChanceIs(defaults->missilechancemult, 0.0625) ? 0.5 : 1.;
		}
		break;
	default:
		break;
	}
}

bool CheckDeprecatedFlags(AActor* actor, int index)
{
	switch (index)
	{
	case DEPF_FIREDAMAGE:
		return actor->DamageType == FName("Fire");
	case DEPF_ICEDAMAGE:
		return actor->DamageType == FName("Ice");
	case DEPF_LOWGRAVITY:
		return actor->Gravity == 1. / 8;
	case DEPF_LONGMELEERANGE:
		return actor->meleethreshold == 196;
	case DEPF_SHORTMISSILERANGE:
		return actor->maxtargetrange == 896;
	case DEPF_PICKUPFLASH:
		return *static_cast<PClass**>(actor->ScriptVar(FName("PickupFlash"), nullptr)) == PClass::FindClass("PickupFlash");
	case DEPF_QUARTERGRAVITY:
		return actor->Gravity == 1. / 4;
	case DEPF_FIRERESIST:
	{
		FActorInfo* info = ActorInfo(actor->GetClass());
		const double* factor = info != nullptr ? info->DamageFactors.CheckFactor(FName("Fire")) : nullptr;
		return factor != nullptr && *factor == 0.5;
	}
	case DEPF_HERETICBOUNCE:
		return (actor->bounceflags & BOUNCE_TypeMask) == 0xC6;
	case DEPF_HEXENBOUNCE:
		return (actor->bounceflags & BOUNCE_TypeMask) == 0x8F;
	case DEPF_DOOMBOUNCE:
		return (actor->bounceflags & BOUNCE_TypeMask) == 0xAF;
	case DEPF_INTERHUBSTRIP:
		return *static_cast<int*>(actor->ScriptVar(FName("InterHubAmount"), nullptr)) == 0;
	case DEPF_HIGHERMPROB:
		return actor->MinMissileChance <= 160;
	case DEPF_MISSILEMORE:
		return actor->missilechancemult == 0.5 || actor->missilechancemult == 0.0625;
	case DEPF_MISSILEEVENMORE:
		return actor->missilechancemult == 0.125 || actor->missilechancemult == 0.0625;
	default:
		return false;
	}
}

void SynthesizeFlagFields()
{
	PClass* actorClass = RUNTIME_CLASS(AActor);
	PClassType* type = actorClass->ScriptType;
	if (type == nullptr)
	{
		return;
	}
	for (const FFlagList& list : FlagLists)
	{
		if (!(list.Use & UseAsField))
		{
			continue;
		}
		for (int i = 0; i < list.NumDefs; i++)
		{
			const FFlagDef& def = list.Defs[i];
			const FName name(FStringf("b%s", def.name).GetChars());
			if (def.structoffset >= 0)
			{
				type->AddNativeField(name, def.fieldsize == 4 ? static_cast<PType*>(BuiltinInt32) : BuiltinInt16,
					size_t(def.structoffset), uint32_t(def.varflags), int(def.flagbit));
			}
			else if (def.flagbit == DEPF_MISSILEMORE || def.flagbit == DEPF_MISSILEEVENMORE)
			{
				// Reads and writes of these compile to calls of the deprecated-flag
				// natives; a bit value of 64 and up carries the code.
				PField* field = type->AddNativeField(name, BuiltinInt32, 0, VARF_Native, 0);
				if (field != nullptr)
				{
					field->DeprecationMessage = "Use missilechancemult property instead";
					field->Version = CodedDeprecation;
					field->Flags |= VARF_Deprecated;
					field->BitValue = int(def.flagbit) + 64;
				}
			}
		}
	}
}
