#pragma once
// Actors: the thinkers that occupy a map. Registered as "Actor", the base
// every actor class descends from.

#include <cstdint>

#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "simulation/actors/info.h"
#include "utility/name.h"
#include "utility/render_style.h"

struct FLevelLocals;
struct FLinkContext;
struct player_t;
struct sector_t;

// Bits of AActor::flags that the engine itself tests.
enum : uint32_t
{
	MF_SOLID = 0x2,
	MF_SHOOTABLE = 0x4,
	MF_NOSECTOR = 0x8,
	MF_NOBLOCKMAP = 0x10,
	MF_NOGRAVITY = 0x200,
	MF_DROPOFF = 0x400,
	MF_MISSILE = 0x10000,
	MF_COUNTKILL = 0x400000,
	MF_COUNTITEM = 0x800000,
	MF_FRIENDLY = 0x8000000,
};

// Bits of AActor::flags2.
enum : uint32_t
{
	MF2_NOTELEPORT = 0x80,
	MF2_CANPASS = 0x1000,
	MF2_ACTIVATEIMPACT = 0x200000,
	MF2_CANPUSHWALLS = 0x400000,
	MF2_ACTIVATEMCROSS = 0x800000,
	MF2_ACTIVATEPCROSS = 0x1000000,
	MF2_ARGSDEFINED = 0x20000000,
	MF2_DORMANT = 0x10000000,
};

enum : uint32_t
{
	MF3_ISMONSTER = 0x2000,
	MF4_NOSKIN = 0x20,
	MF4_CANUSEWALLS = 0x200,
	// One bit under two names: the older name is kept for old definitions.
	MF4_DONTHARMCLASS = 0x1000000,
	MF4_DONTHURTSPECIES = MF4_DONTHARMCLASS,
	MF5_COUNTSECRET = 0x10,
	MF5_BLOODSPLATTER = 0x100,
	MF5_ALWAYSFAST = 0x8000,
	MF5_NEVERFAST = 0x10000,
	// The first state's action is still owed: it runs in the first tick
	// rather than at spawn time, when the actor is not fully set up.
	MF7_HANDLENODELAY = 0x8,
	MF7_INCHASE = 0x80000000,
};

// Bits of AActor::renderflags that no definition can name.
enum : uint32_t
{
	// Set from the current state's full-bright flag on every state change.
	RF_FULLBRIGHT = 0x10,
};

// Bits of AActor::flags8.
enum : uint32_t
{
	// The actor's dynamic lights must be attached again; the thinker run
	// does it once per tic.
	MF8_RECREATELIGHTS = 0x100,
};

// The bounce bits that the bounce types replace as a whole; 0x80 has no
// flag name and only the compatibility bounce types set it.
enum : uint32_t
{
	BOUNCE_TypeMask = 0x10EF,
};

// A camera position offset hung off an actor.
class DViewPosition : public DObject
{
	DECLARE_CLASS(DViewPosition, DObject)
public:
	struct
	{
		double X;
		double Y;
		double Z;
	} Offset;
	int Flags;
};

// Per-actor model overrides; the model renderer reads them.
class DActorModelData : public DObject
{
	DECLARE_CLASS(DActorModelData, DObject)
public:
	struct ModelAnim
	{
		int firstFrame = 0;
		int lastFrame = 0;
		int loopFrame = 0;
		float framerate = 0;
		double startFrame = 0;
		// 1: the animation has not been started yet.
		int flags = 1;
		double startTic = 0;
		double switchOffset = 0;
	};

	PClass* modelDef = nullptr;
	TArray<int> modelIDs;
	TArray<int> skinIDs;
	TArray<int> animationIDs;
	TArray<int> modelFrameGenerators;
	// Bit 0: the actor's HasModel from before the data was attached.
	int flags = 0;
	int overrideFlagsSet = 0;
	int overrideFlagsClear = 0;
	ModelAnim curAnim;

	void OnDestroy() override;
};

class AActor : public DThinker
{
	DECLARE_CLASS(AActor, DThinker)
public:
	// No initialisers: creation copies the class defaults into these before
	// the constructor runs, so every member is plain data that a byte copy
	// carries over.
	uint32_t flags;
	uint32_t flags2;
	uint32_t flags3;
	uint32_t flags4;
	uint32_t flags5;
	uint32_t flags6;
	uint32_t flags7;
	uint32_t flags8;        // saved as "flags8"
	uint32_t flags9;
	uint32_t renderflags;
	uint32_t renderflags2;
	uint32_t bounceflags;
	uint8_t effects;        // particle effects (FX_*), saved as "effects"
	int fountaincolor;      // particle fountain colour, 0 for none
	bool LocalRenderOff;    // not drawn for the console player
	// Degrees.
	struct
	{
		double Yaw;
		double Pitch;
		double Roll;
	} Angles;

	FLevelLocals* Level;
	int health;
	int reactiontime;
	FName DamageType;
	FName PainType;
	FName DeathType;
	double Gravity;
	// The damage factor for every type the class lists no factor of its own.
	double DamageFactor;
	double meleerange;
	double meleethreshold;
	double maxtargetrange;
	int MinMissileChance;
	double missilechancemult;
	double bouncefactor;
	double wallbouncefactor;
	int PainChance;
	int threshold;
	int DefThreshold;
	// -1 when DamageFunc computes the damage.
	int Damage;
	void* DamageFunc;
	struct
	{
		double X;
		double Y;
	} Scale;
	double Alpha;
	FRenderStyle RenderStyle;
	uint32_t Translation;
	uint32_t fillcolor;
	uint32_t BloodColor;
	uint32_t BloodTranslation;
	uint8_t FloatBobPhase;
	double FloatBobStrength;
	double FloatBobFactor;
	int args[5];
	int PoisonDamage;
	int PoisonDuration;
	int PoisonPeriod;
	double SpriteAngle;
	double Friction;
	int activationtype;
	uint8_t DesignatedTeam;
	int VisibleToTeam;
	// A decal name until the decal library replaces it by its generator.
	FName DecalGenerator;
	// Interned in a process-wide pool, so defaults may be copied bytewise.
	const char* Tag;
	int sprite;
	uint8_t frame;
	int tics;               // -1: stays in the state for ever
	FState* curstate;
	FState* SpawnState;
	FState* SeeState;
	FState* MeleeState;
	FState* MissileState;
	player_t* player;
	int special1;
	int special2;
	double specialf1;
	double specialf2;
	uint8_t HasModel;

	struct
	{
		double X;
		double Y;
		double Z;
	} pos, Vel, SpawnPoint, Prev;
	double SpriteRotation;
	float IsoYScale;
	float IsoRotation;
	uint32_t RenderRequired;
	uint32_t RenderHidden;
	double Floorclip;
	double radius;
	double Height;
	float VisibleStartAngle;
	float VisibleStartPitch;
	float VisibleEndAngle;
	float VisibleEndPitch;
	double Speed;
	double FloatSpeed;
	double floorz;
	double ceilingz;
	double dropoffz;
	uint32_t ThruBits;
	int floorterrain;       // negative: the floor texture's terrain
	double renderradius;    // negative: no render sector lists
	double projectilepassheight;
	double CameraHeight;
	double CameraFOV;
	double RadiusDamageFactor;
	double SelfDamageFactor;
	double StealthAlpha;
	int WoundHealth;
	int projectileKickback;
	int weaponspecial;
	uint8_t movedir;
	int8_t visdir;
	int16_t movecount;
	int16_t strafecount;
	int16_t LightLevel;
	uint16_t SpawnAngle;
	int StartHealth;        // 0: the class's health
	uint8_t WeaveIndexXY;
	uint8_t WeaveIndexZ;
	uint16_t skillrespawncount;
	int TIDtoHate;
	FName Species;
	int tid;
	int special;
	int accuracy;
	int stamina;
	int waterlevel;
	double waterdepth;
	uint8_t boomwaterlevel;
	int8_t LastLookPlayerNumber;
	uint32_t SpawnFlags;
	double pushfactor;
	double ShadowAimFactor;
	double ShadowPenaltyFactor;
	int bouncecount;        // 0: unlimited
	int FastChaseStrafeCount;
	int lastpush;
	int lastbump;
	int Score;
	int friendlyseeblocks;
	uint32_t freezetics;
	FName PoisonDamageType;
	int PoisonDamageReceived;
	FName PoisonDamageTypeReceived;
	int PoisonDurationReceived;
	int PoisonPeriodReceived; // 0: every 35 tics
	int RenderFrameStamp;
	uint32_t InventoryID;
	uint8_t smokecounter;
	uint8_t FriendPlayer;   // player number + 1, 0 for none
	double MaxDropOffHeight;
	double MaxStepHeight;
	double MaxSlopeSteepness;
	int Mass;
	int PainThreshold;
	FName DamageTypeReceived;
	double DamageMultiply;
	int RipperLevel;
	int RipLevelMin;
	int RipLevelMax;
	int ConversationRoot;   // -1: no dialogue
	int PrevSectorGroup;
	int SpawnTime;
	uint32_t spawnorder;
	int UnmorphTime;
	int MorphFlags;
	int PremorphProperties;
	double LandingSpeed;

	// Weak: a destroyed target reads as null and the field is cleared.
	TObjPtr<AActor> target;
	TObjPtr<AActor> lastenemy;
	TObjPtr<AActor> LastHeard;
	TObjPtr<AActor> LastLookActor;
	TObjPtr<AActor> alternative;
	TObjPtr<AActor> tracer;
	TObjPtr<AActor> master;
	TObjPtr<AActor> damagesource;
	TObjPtr<AActor> goal;
	TObjPtr<AActor> Poisoner;
	TObjPtr<AActor> BlockingMobj;
	TObjPtr<AActor> Inv;
	TObjPtr<DViewPosition> ViewPos;
	TObjPtr<DActorModelData> modelData;

	static void InPlaceConstructor(void* memory);
	// Actors always take part in network games.
	void EnableNetworking(bool enable) override;

	// Enters state and runs through zero-tic states; false when the actor
	// was destroyed on the way and must not be touched again.
	bool SetState(FState* state, bool nofunction = false);
	// Runs the no-delay action of the current state once; false when the
	// actor was destroyed.
	bool CheckNoDelay();
	bool SetIdle(bool nofunction = false);
	// 0 "Greetings", 1 "Yes", 2 "No"; anything else does nothing.
	void ConversationAnimation(int animnum);

	bool ShouldRenderLocally() const { return !LocalRenderOff; }
	// Attaches, keeps or removes the dynamic lights that the actor's class
	// defines for its current sprite and frame.
	void SetDynamicLights();
	// Null or empty clears the tag.
	void SetTag(const char* text);
	void SetTID(int newTID);
	// Takes the actor out of the level's kill, item and secret totals.
	void ClearCounters();
	// The sector lists and the blockmap do not exist yet; the calls are
	// counted so that callers' pairing can be checked.
	void UnlinkFromWorld(FLinkContext* context);
	void LinkToWorld(FLinkContext* context, bool spawningMapThing = false, sector_t* sector = nullptr);
	static int UnlinkCount;
	static int LinkCount;
};
