#pragma once
// Actors: the thinkers that occupy a map. Registered as "Actor", the base
// every actor class descends from.

#include <cstdint>
#include <variant>

#include "common/audio/sound/sound_engine.h"
#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "world/actor_flag_bits.h"
#include "world/states.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/render_style.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class FDecalBase;
struct FBlockNode;
class FDynamicLight;
class FLightDefaults;
struct FLevelLocals;
struct FLinkContext;
struct FSection;
struct FStrifeDialogueNode;
struct line_t;
struct msecnode_t;
struct player_t;
struct portnode_t;
struct sector_t;
struct secplane_t;
struct subsector_t;
// How a weapon layer is drawn, as the owner's items may change it.
// A visual-style record's legacy style index when none is chosen: one past
// the table, so no weapon or powerup can mean it.
constexpr int NoStyleChosen = STYLE_Count;

struct visstyle_t
{
	bool Invert = false;
	float Alpha = 1;
	// A legacy style index, or NoStyleChosen.
	int RenderStyle = NoStyleChosen;
};
class VMFunction;

// A camera position offset hung off an actor.
class DViewPosition : public DObject
{
	DECLARE_CLASS(DViewPosition, DObject)
public:
	TVector3<double> Offset;
	int Flags;

	void Serialize(FSerializer& arc) override;
};

// Bits of DActorModelData::flags: the actor had a model of its own before,
// and the override flags are in force.
enum : int
{
	MODELDATA_HADMODEL = 1,
	MODELDATA_OVERRIDE_FLAGS = 2,
};

// Bits of DActorModelData::ModelAnim::flags: the animation has not been
// started (the model data plays none), and it loops.
enum : int
{
	MODELANIM_NONE = 1,
	MODELANIM_LOOP = 2,
};

// Per-actor model overrides, made by the model-changing actor functions and
// read by the model renderer.
class DActorModelData : public DObject
{
	DECLARE_CLASS(DActorModelData, DObject)
public:
	struct ModelOverride
	{
		// Into the loaded model list; -1 for none.
		int modelID = -1;
		TArray<FTextureID> surfaceSkinIDs;
	};
	struct AnimModelOverride
	{
		int id = -1;
	};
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
	struct ModelAnimFrameInterp
	{
		float inter = 0;
		int frame1 = 0;
		int frame2 = 0;
	};
	// Bone poses computed for the frame; rebuilt on demand, never saved.
	struct ModelAnimFramePrecalculatedIQM
	{
		TArray<float> boneData;
	};
	using ModelAnimFrame = std::variant<std::monostate, ModelAnimFrameInterp, ModelAnimFramePrecalculatedIQM>;

	PClass* modelDef = nullptr;
	TArray<ModelOverride> models;
	TArray<FTextureID> skinIDs;
	TArray<AnimModelOverride> animationIDs;
	TArray<int> modelFrameGenerators;
	// Bit 0: the actor's HasModel from before the data was attached.
	int flags = 0;
	int overrideFlagsSet = 0;
	int overrideFlagsClear = 0;
	ModelAnim curAnim;
	ModelAnimFrame prevAnim;

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
};

// Requested spawn heights that are not heights: on the floor, top against
// the ceiling, and a random height between the two. They lie at the ends of
// the int range so that no map position can mean them.
constexpr double Z_ON_FLOOR = -2147483648.0;
constexpr double Z_ON_CEILING = 2147483647.0;
constexpr double Z_FLOAT_RANDOM = 2147483646.0;

// Whether a spawn may give the class's replacement instead.
enum replace_t
{
	NO_REPLACE = 0,
	ALLOW_REPLACE = 1,
};

class AActor : public DThinker
{
	DECLARE_CLASS(AActor, DThinker)
public:
	// Creation copies the class defaults into the memory before the
	// constructor runs, so every member keeps what the copy put there: plain
	// members have no initialisers, and members whose types initialise
	// themselves sit in anonymous unions, which a constructor leaves alone.
	// Only the two light lists are built afresh.
	AActor() {}
	~AActor() override;

	// Virtual operations; the order is that of the native virtual table.
	// Defined in simulation/actors/actor.cpp, but where the line names
	// another file.
	void Serialize(FSerializer& arc) override; // actors/actor_serialization.cpp
	void OnDestroy() override;
	// Actors always take part in network games.
	void EnableNetworking(bool enable) override;
	void Tick() override; // actors/actor_tick.cpp
	void PostBeginPlay() override;
	void CallPostBeginPlay() override;
	void PostSerialize() override; // actors/actor_serialization.cpp
	virtual void BeginPlay();
	virtual void Activate(AActor* activator);
	virtual void Deactivate(AActor* activator);
	virtual void Die(AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath); // actors/death.cpp
	// Damage this actor deals to target; -1 for none.
	virtual int DoSpecialDamage(AActor* target, int damage, FName damagetype); // actors/teams.cpp
	// Damage this actor takes; -1 for none.
	virtual int TakeSpecialDamage(AActor* inflictor, AActor* source, int damage, FName damagetype); // actors/teams.cpp
	// A skull-flying actor ran into thing; true when it passes through.
	virtual bool Slam(AActor* thing); // actors/actor_contacts.cpp
	virtual void FallAndSink(double grav, double oldfloorz);
	virtual int GetMaxHealth(bool withupgrades = false) const;
	virtual void SetOrigin(double x, double y, double z, bool moving); // movement/world_links.cpp

	AActor* snext;              // next in Sector's thing list
	AActor** sectorLinkPrev;    // the pointer that points at this one there
	TVector3<double> pos;
	DAngle SpriteAngle;         // the sprite's view angle under SPRITEANGLE
	DAngle SpriteRotation;
	TVector2<double> AutomapOffsets;
	// Written by the hardware sprite pass each frame.
	float IsoYScale;
	float IsoRotation;
	DRotator Angles;
	DRotator ViewAngles;        // camera angle offsets
	TObjPtr<DViewPosition> ViewPos;
	TVector2<double> Scale;
	double Alpha;
	int32_t sprite;
	uint8_t frame;
	uint8_t effects;            // saved as "effects"
	uint8_t fountaincolor;      // particle fountain colour, 0 for none
	union { FRenderStyle RenderStyle; };
	union { FTextureID picnum; }; // drawn instead of the sprite when valid
	// Low 24 bits RGB, high 8 bits the palette index.
	uint32_t fillcolor;
	// A translation id's number: the definition properties store it so.
	uint32_t Translation;
	uint32_t RenderRequired;
	uint32_t RenderHidden;
	bool LocalRenderOff;        // not drawn for the console player
	uint32_t renderflags;
	uint32_t renderflags2;
	uint32_t flags;
	uint32_t flags2;
	uint32_t flags3;
	uint32_t flags4;
	uint32_t flags5;
	uint32_t flags6;
	uint32_t flags7;
	uint32_t flags8;            // saved as "flags8"
	uint32_t flags9;
	double Floorclip;
	double radius;
	double Height;
	float VisibleStartAngle;
	float VisibleStartPitch;
	float VisibleEndAngle;
	float VisibleEndPitch;
	TVector3<double> Vel;
	TVector2<double> SpriteOffset;
	TVector3<double> WorldOffset;
	double Speed;
	double FloatSpeed;
	TObjPtr<DActorModelData> modelData;
	FBlockNode* BlockNodeList;
	sector_t* Sector;
	subsector_t* subsector;
	FSection* CurSection;
	double floorz;
	double ceilingz;
	double dropoffz;
	uint32_t ThruBits;
	union { FTextureID floorpic; };
	int floorterrain;           // negative: the floor texture's terrain
	union { FTextureID ceilingpic; };
	sector_t* floorsector;
	sector_t* ceilingsector;
	double renderradius;        // negative: no render sector lists
	double projectilepassheight;
	double CameraHeight;
	double CameraFOV;
	double RadiusDamageFactor;
	double SelfDamageFactor;
	double StealthAlpha;
	int WoundHealth;
	int tics;                   // -1: stays in the state for ever
	FState* curstate;
	int Damage;                 // negative: DamageFunc computes the damage
	int projectileKickback;
	// The compiled damage expression, named "<class>.DamageFunction".
	VMFunction* DamageFunc;
	int special1;
	int special2;
	double specialf1;
	double specialf2;
	uint32_t VisibleToTeam;     // team + 1 that alone sees it, 0 for all
	int weaponspecial;
	int health;
	int reactiontime;
	int threshold;
	int DefThreshold;
	uint8_t movedir;
	int8_t visdir;
	int16_t movecount;
	int16_t strafecount;
	int16_t LightLevel;
	uint16_t SpawnAngle;
	TObjPtr<AActor> target;
	TObjPtr<AActor> lastenemy;
	TObjPtr<AActor> LastHeard;
	player_t* player;
	TObjPtr<AActor> LastLookActor;
	TVector3<double> SpawnPoint;
	int StartHealth;            // 0: the class's health
	uint8_t WeaveIndexXY;
	uint8_t WeaveIndexZ;
	uint16_t skillrespawncount;
	int TIDtoHate;
	union { FName Species; };
	TObjPtr<AActor> alternative;
	TObjPtr<AActor> tracer;
	TObjPtr<AActor> master;
	TObjPtr<AActor> damagesource;
	int tid;
	int special;
	int args[5];
	int accuracy;
	int stamina;
	AActor* tidNext;            // next in the thing-id hash chain
	AActor** tidPrevLink;       // the pointer that points at this one there
	TObjPtr<AActor> goal;
	int waterlevel;
	double waterdepth;
	uint8_t boomwaterlevel;
	uint8_t MinMissileChance;
	int8_t LastLookPlayerNumber;
	uint32_t bounceflags;       // BOUNCE_* bits
	uint32_t SpawnFlags;
	double meleerange;
	double meleethreshold;
	double maxtargetrange;
	double missilechancemult;
	double bouncefactor;
	double wallbouncefactor;
	double Gravity;
	double Friction;
	double pushfactor;
	double ShadowAimFactor;
	double ShadowPenaltyFactor;
	int bouncecount;            // 0: unlimited
	int FastChaseStrafeCount;
	int lastpush;
	int activationtype;
	int lastbump;
	int Score;
	// Interned in a process-wide pool, so defaults may be copied bytewise.
	const char* Tag;
	int DesignatedTeam;
	int friendlyseeblocks;
	TObjPtr<AActor> BlockingMobj;
	line_t* BlockingLine;
	line_t* MovementBlockingLine;
	sector_t* Blocking3DFloor;
	sector_t* BlockingCeiling;
	sector_t* BlockingFloor;
	uint32_t freezetics;
	int PoisonDamage;
	union { FName PoisonDamageType; };
	int PoisonDuration;
	int PoisonPeriod;
	int PoisonDamageReceived;
	union { FName PoisonDamageTypeReceived; };
	int PoisonDurationReceived;
	int PoisonPeriodReceived;   // 0: every 35 tics
	TObjPtr<AActor> Poisoner;
	msecnode_t* SectorNodes;
	msecnode_t* PortalSectorNodes;
	portnode_t* PortalLineNodes;
	msecnode_t* RenderSectorNodes;
	int RenderFrameStamp;
	TObjPtr<AActor> Inv;
	uint32_t InventoryID;
	uint8_t smokecounter;
	uint8_t FloatBobPhase;      // 255 in the defaults: random at spawn
	uint8_t FriendPlayer;       // player number + 1, 0 for none
	double FloatBobStrength;
	double FloatBobFactor;
	uint32_t BloodColor;
	uint32_t BloodTranslation;  // a translation id's number
	union { FSoundID SeeSound; };
	union { FSoundID AttackSound; };
	union { FSoundID PainSound; };
	union { FSoundID DeathSound; };
	union { FSoundID ActiveSound; };
	union { FSoundID UseSound; };
	union { FSoundID BounceSound; };
	union { FSoundID WallBounceSound; };
	union { FSoundID CrushPainSound; };
	double MaxDropOffHeight;
	double MaxStepHeight;
	double MaxSlopeSteepness;
	int Mass;
	int16_t PainChance;
	int PainThreshold;
	union { FName DamageType; };
	union { FName DamageTypeReceived; };
	// The damage factor for every type the class lists no factor of its own.
	double DamageFactor;
	double DamageMultiply;
	union { FName PainType; };
	union { FName DeathType; };
	PClassActor* TeleFogSourceType;
	PClassActor* TeleFogDestType;
	int RipperLevel;
	int RipLevelMin;
	int RipLevelMax;
	int ConversationRoot;       // -1: no dialogue
	FStrifeDialogueNode* Conversation;
	FState* SpawnState;
	FState* SeeState;
	FState* MeleeState;
	FState* MissileState;
	// A decal name until the decal library replaces it by its generator.
	union { FName DecalGenerator; FDecalBase* DecalGeneratorDef; };
	TVector3<double> Prev;      // position at the start of the tic
	DRotator PrevRotation;
	double PrevFieldOfView;
	// Attached by the light code; not owned.
	TArray<FDynamicLight*> DynamicLightList;
	// Given by scripts; owned, each deleted with the actor.
	TArray<FLightDefaults*> userlights;
	int PrevSectorGroup;
	int SpawnTime;
	uint32_t spawnorder;
	int UnmorphTime;
	int MorphFlags;
	int PremorphProperties;
	PClassActor* MorphExitFlash;
	double LandingSpeed;        // negative: the speed of a hard landing
	// Not saved: the model definitions set it in the class defaults.
	uint8_t HasModel;

	// Where the methods are defined: one group for each file, the file named
	// above it; the virtual operations above say theirs.

	// Creation, activation, the level's counters and the tag
	// (simulation/actors/actor.cpp).
	static void InPlaceConstructor(void* memory);
	// Whether the skill or the actor's flags make it fast or slow.
	bool isFast() const;
	bool isSlow() const;
	// Detaches every item the actor holds and destroys them.
	void DestroyAllInventory();
	// Gravity and sinking through water for one tic: the class's
	// "FallAndSink" script when it has one, else the native operation.
	void CallFallAndSink(double grav, double oldfloorz);
	// Withdraws the actor from the level's kill, item and secret totals.
	void ClearCounters();
	// Run the script's "Activate" or "Deactivate" when the class has one,
	// else the native operation.
	void CallActivate(AActor* activator);
	void CallDeactivate(AActor* activator);
	// Null or empty clears the tag.
	void SetTag(const char* text);

	// Spawning (simulation/actors/spawning.cpp).
	// Creates an actor of the class in the level at pos: null for an
	// abstract class. The result may already be destroyed (by its
	// "BeginPlay"); callers test for that.
	static AActor* StaticSpawn(FLevelLocals* level, PClassActor* type, const TVector3<double>& pos,
		replace_t allowreplacement, bool spawningMapThing = false);
	// The map thing's spawn options, applied after spawning.
	void HandleSpawnFlags();
	// The start health: StartHealth or the class's, scaled by the skill for
	// monsters, never below 1.
	int SpawnHealth() const;
	void CallBeginPlay();
	// Start-up of an actor that comes from the map: randomised first tics,
	// the class's DROPPED and the spawn options.
	void LevelSpawned();
	// Anything but an item that an actor holds.
	bool IsMapActor();

	// The tic (simulation/actors/actor_tick.cpp).
	// Alive, or able to become active: something with a See state.
	bool IsSentient() const;
	// Runs the sector actions of leaving the old sector and entering the
	// new one.
	void CheckSectorTransition(sector_t* oldsec);

	// States (simulation/actors/actor_states.cpp).
	// Enters state and runs through zero-tic states; false when the actor
	// was destroyed on the way and must not be touched again.
	bool SetState(FState* state, bool nofunction = false);
	// Runs the no-delay action of the current state once; false when the
	// actor was destroyed.
	bool CheckNoDelay();
	bool SetIdle(bool nofunction = false);
	// 0 "Greetings", 1 "Yes", 2 "No"; anything else does nothing.
	void ConversationAnimation(int animnum);

	// Thing ids (simulation/actors/thing_ids.cpp).
	// The level's thing-id hash; tid 0 keeps the actor out of it.
	void AddToHash();
	void RemoveFromHash();
	void SetTID(int newTID);

	// Sinking into a liquid floor and the depth of the water the actor is in
	// (simulation/actors/water.cpp).
	void AdjustFloorClip();
	// Measures the water anew; with splash, a splash where the actor just
	// entered it.
	void UpdateWaterLevel(bool splash);
	void SplashCheck();
	// The player's class sounds of going under or coming up.
	void PlayDiveOrSurfaceSounds(int oldlevel);

	// Landing (simulation/actors/vertical_movement.cpp).
	// A dead body that reached the ground enters its crash state.
	void Crash();

	// Plane portals (simulation/actors/portal_transition.cpp).
	// Carries the actor through the plane portals its z has passed; relink
	// when the actor is linked into the world.
	void CheckPortalTransition(bool relink);
	// The actor's position carried through the passable linked plane
	// portals that its point at z + zOffset reaches (ceiling portals first,
	// floor portals only when no ceiling one was crossed); z is unchanged.
	// The sector reached goes to sector when given.
	TVector3<double> GetPortalTransition(double zOffset, sector_t** sector = nullptr);

	// Death (simulation/actors/death.cpp).
	// Runs the class's script "Die" when it has one, else Die.
	void CallDie(AActor* source, AActor* inflictor, int dmgflags = 0, FName meansOfDeath = NAME_None);

	// Teams, hostility and damage factors (simulation/actors/teams.cpp).
	// TEAM_NONE (255) is no team.
	int GetTeam() const;
	bool IsTeammate(const AActor* other) const;
	// The class's species, or the highest monster class it descends from
	// through monster classes only; remembered in Species.
	FName GetSpecies();
	bool IsHostile(const AActor* other) const;
	bool IsFriend(const AActor* other) const;
	// The script overrides "DoSpecialDamage" and "TakeSpecialDamage" when
	// the class has them, else the native operations.
	int CallDoSpecialDamage(AActor* target, int damage, FName damagetype);
	int CallTakeSpecialDamage(AActor* inflictor, AActor* source, int damage, FName damagetype);
	// The damage after the "ModifyDamage" of every carried item; passive
	// when this actor takes it rather than deals it.
	int GetModifiedDamage(FName damagetype, int damage, bool passive, AActor* inflictor, AActor* source, int flags = 0);
	// The damage after DamageFactor and the class's factors by type.
	int ApplyDamageFactor(FName damagetype, int damage) const;
	// Health below which the actor is gibbed rather than killed (negative).
	int GetGibHealth() const;

	// Targets (simulation/actors/damage.cpp).
	// Whether a hit by other may make it the actor's new target; the Call
	// form runs the class's script "OkayToSwitchTarget" when it has one.
	bool OkayToSwitchTarget(AActor* other);
	bool CallOkayToSwitchTarget(AActor* other);

	// Raising and names (simulation/actors/revival.cpp).
	// The state a corpse is raised through; null when it cannot be raised
	// now (no corpse, still falling, a player's body, no "Raise" state).
	FState* GetRaiseState();
	// Back to life with the class's flags (but flags9) and spawn health.
	void Revive();
	// The tag ("$" tags from the string table), else defaultText, else the
	// class name.
	const char* GetTag(const char* defaultText = nullptr) const;
	// The name shown in dialogues.
	const char* GetCharacterName() const;
	// None restores the class's translation; an unknown name changes nothing.
	void SetTranslation(FName translationName);
	// A respawning item goes back to its map spot and height.
	void RestoreSpecialPosition();

	// Inventory, healing helpers, views and sounds
	// (simulation/actors/actor_helpers.cpp). The Call forms and the hooks
	// run the class's script function of that name when it has one.
	bool UseInventory(AActor* item);
	void CallTouch(AActor* toucher);
	bool CallGrind(bool items);
	bool CallSlam(AActor* victim);
	PClassActor* GetBloodType(int type);
	// The script function "DropInventory" of the root class; null without it.
	AActor* DropInventory(AActor* item, int amount);
	// The damage left after every carried item's "AbsorbDamage".
	int AbsorbDamage(int damage, FName damagetype, AActor* inflictor, AActor* source, int flags);
	void AlterWeaponSprite(visstyle_t* style);
	AActor* FindInventory(PClassActor* type, bool subclass = false);
	AActor* FindInventory(FName type, bool subclass = false);
	// An item of the class picked up by this actor; null when refused.
	AActor* GiveInventoryType(PClassActor* type);
	void CopyFriendliness(AActor* other, bool changeTarget, bool resetHealth = true);
	// The console player's camera, or its body seen through a camera that
	// is neither a player nor a monster.
	bool CheckLocalView() const;
	void DisableLocalRendering(unsigned playerNumber, bool disable);
	bool ShouldRenderLocally() const { return !LocalRenderOff; }
	bool IsInsideVisibleAngles() const;
	bool IsVisibleToPlayer() const;
	void Howl();
	void PlayPushSound();
	void PlayActiveSound();
	// Low 24 bits the colour, high 8 the nearest palette index.
	void SetShade(uint32_t rgb);
	void SetShade(int r, int g, int b);
	DAngle ClampPitch(DAngle pitch) const;
	// Flags: SPF_ bits.
	void SetPitch(DAngle value, int flags);
	void SetAngle(DAngle value, int flags);
	void SetRoll(DAngle value, int flags);
	void SetViewPitch(DAngle value, int flags);
	void SetViewAngle(DAngle value, int flags);
	void SetViewRoll(DAngle value, int flags);
	double GetFOV(double ticFrac) const;
	// The class's script answer to a missile hitting victim: -1 the
	// default handling, 0 the missile stops, 1 it passes through.
	int SpecialMissileHit(AActor* victim);

	// Crushing, massacres, charges and reflections
	// (simulation/actors/actor_contacts.cpp).
	// A crushing sector met the actor; true when it blocks the mover.
	bool Grind(bool items);
	// Kills a living actor whatever protects it; true when it died.
	bool Massacre();
	// True when a missile should not reflect off thing; else angle is the
	// reflected direction.
	bool AdjustReflectionAngle(AActor* thing, DAngle& angle);
	// Whether link is fair game for this seeker or friend.
	bool IsOkayToAttack(AActor* link);

	// Bounces (simulation/actors/missile_impact.cpp).
	// Bounce off a floor or ceiling plane; true when the actor stopped
	// bouncing (it ended, or the plane does not bounce it).
	bool FloorBounceMissile(secplane_t& plane, bool is3DFloor);
	// The class's script answer to a bounce: 1 bounce, 0 stop, -1 the
	// default handling.
	int SpecialBounceHit(AActor* bounceMobj, line_t* line, secplane_t* plane, bool is3DFloor);
	void PlayBounceSound(bool onfloor, double volume);

	// Seeking (simulation/actors/seeker_missiles.cpp).
	// Whether a seeker missile may steer toward target.
	bool CanSeek(AActor* target) const;
	// Horizontal velocity of that speed along the actor's angle.
	void VelFromAngle(double speed);
	// The tics to reach other at that speed, at least 1.
	double DistanceBySpeed(AActor* other, double speed) const;

	// Distances (simulation/movement/actor_geometry.cpp).
	// Horizontal distance and angle (degrees) to other; unless absolute,
	// other is first brought into this actor's portal group.
	double Distance2D(const AActor* other, bool absolute = false) const;
	double AngleTo(const AActor* other, bool absolute = false) const;

	// Linking into the world (simulation/movement/world_links.cpp).
	// Take the actor out of / put it into its sector's thing list, the
	// blockmap and the touching lists. Always paired around a change of
	// position, radius or link flags; the calls are counted so that callers'
	// pairing can be checked.
	void UnlinkFromWorld(FLinkContext* context);
	void LinkToWorld(FLinkContext* context, bool spawningMapThing = false, sector_t* sector = nullptr);
	static int UnlinkCount;
	static int LinkCount;
	// Pushes a map thing off a wall it was placed on; true when it moved.
	bool FixMapthingPos();

	// The render lists (simulation/movement/touching_lists.cpp).
	// The sectors behind sector portals and the line portals that the actor
	// reaches, for the renderers.
	void UpdateRenderSectorList();
	void ClearRenderSectorList();
	void ClearRenderLineList();

	// Lights (simulation/movement/dynamic_lights.cpp).
	// Attaches the actor's own lights, then those its class defines for its
	// current sprite and frame, else those of its state; the lights left
	// over are deactivated and kept for reuse.
	void SetDynamicLights();
	// Unlinks and releases the actor's lights.
	void DeleteAttachedLights();
	// The light at index (a new one past the end) takes the definition.
	void AttachLight(unsigned index, const FLightDefaults* definition);
};

// Flags of the angle setters.
enum : int
{
	SPF_FORCECLAMP = 0x1,
	SPF_INTERPOLATE = 0x2,
	SPF_SCALEDNOLERP = 0x4,
};

// The in-level set-up of an actor that StaticSpawn just created.
void ConstructActor(AActor* actor, const TVector3<double>& pos, bool spawningMapThing);
// The actor class of that name; a recoverable error when the name names no
// class or a class that is no actor.
PClassActor* ClassForSpawn(FName name);
AActor* SpawnByName(FLevelLocals* level, FName name, const TVector3<double>& pos, replace_t allowreplacement);
// The water surface found over the actor, the lowest double when none;
// sets waterlevel and waterdepth.
double MeasureWaterDepth(AActor* actor, bool splash);

// A player's new body takes the old one's place in the players' records,
// the sectors' sound targets and every object's pointers.
void PlayerPointerSubstitution(AActor* old, AActor* replacement, bool removeold);
// Swaps from for to as a morph or an unmorph; false when refused.
bool MorphPointerSubstitution(AActor* from, AActor* to);
// The actor is a player class's body.
bool IsPlayerPawn(const AActor* actor);
