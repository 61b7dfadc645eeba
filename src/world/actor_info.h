#pragma once
// What every actor class carries beside its fields: replacement links, its
// own states, editor and spawn numbers, damage factors, pain chances and drop
// items; replacement lookup, the damage types of MAPINFO and their
// arithmetic, and the calling of state actions.

#include <cstdint>
#include <utility>

#include "world/states.h"
#include "scripting/vm/types.h"
#include "scripting/vm/value.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

class AActor;
class FIntCVar;
struct FLevelLocals;
struct FStateLabels;
struct FInternalLightAssociation;

// Damage factors by damage type; the entry for None is the default.
struct DmgFactors : public TArray<std::pair<FName, double>>
{
	// Null when the type has no entry.
	const double* CheckFactor(FName type) const;
	// The damage after the factor of the type, or of None; unchanged without
	// either, or when the factor is negative.
	int Apply(FName type, int damage) const;
};

using PainChanceList = TArray<std::pair<FName, int>>;

struct FDropItem
{
	FDropItem* Next;
	FName Name;
	int Probability;
	int Amount;
};

struct FActorInfo
{
	TArray<FInternalLightAssociation*> LightAssociations;
	PClassActor* Replacement = nullptr;
	PClassActor* Replacee = nullptr;
	FState* OwnedStates = nullptr;
	int NumOwnedStates = 0;
	bool SkipSuperSet = false;
	uint8_t GameFilter = 0;
	uint16_t SpawnID = 0;
	uint16_t ConversationID = 0;
	int16_t DoomEdNum = -1;
	FStateLabels* StateList = nullptr;
	DmgFactors DamageFactors;
	PainChanceList PainChances;
	TArray<PClassActor*> VisibleToPlayerClass;
	FDropItem* DropItems = nullptr;
	FIntCVar* distancecheck = nullptr;
	FString DisplayName;
	uint8_t DefaultStateUsage = 0;
	// Actors of one group do not hurt each other (infighting, projectiles,
	// splash); 0 (-1 for projectiles) is no group.
	int InfightingGroup = 0;
	int ProjectileGroup = 0;
	int SplashGroup = 0;

	FActorInfo() = default;
	// What a subclass inherits: factors, chances, visibility, drop items,
	// distance check, display name and default state usage; the rest starts
	// empty.
	FActorInfo(const FActorInfo& other);
	FActorInfo& operator=(const FActorInfo&) = delete;
};

// The meta field "*" that holds an actor class's FActorInfo.
class PActorInfo : public PCompoundType
{
public:
	PActorInfo();

	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void InitializeValue(void* addr, const void* def) const override;
	void DestroyValue(void* addr) const override;
};

// The type registered as "Actor"; made on first use.
PActorInfo* GetActorInfoType();

// Adds the hidden meta field "*" to the root actor class.
void AddActorInfo(PClass* cls);
// Null for a class without actor information (not an actor class, or meta
// data not yet allocated).
FActorInfo* ActorInfo(const PClassActor* cls);

// Every class that derives from the root actor class, in class-list order.
extern TArray<PClassActor*> AllActorClasses;

// The alternative HUD's health and berserk icons; -1 for none.
extern int AltHudHealthIcon;
extern int AltHudBerserkIcon;

// Creates the class's default instance and meta data: a byte copy of the
// parent's, the new part zeroed, then the field initialisation.
void InitializeActorDefaults(PClassActor* cls);
AActor* GetDefaultByType(const PClassActor* cls);

// Links cls as the replacement of the actor class named; true for None or
// an actor class, false (nothing changed) otherwise.
bool SetReplacement(PClassActor* cls, FName replaceName);
PClassActor* GetReplacement(PClassActor* cls, FLevelLocals* level, bool lookSkill = true);
PClassActor* GetReplacee(PClassActor* cls, FLevelLocals* level, bool lookSkill = true);

// The class of that name, or a placeholder made for it; null for an empty
// name or "none". A class that does not descend from ancestor is an error
// "%s does not inherit from %s\n"; a placeholder made while an old-style
// definition is read is optional.
PClassActor* FindClassTentativeChecked(const char* name, PClass* ancestor, bool optional = false);

void SetDamageFactor(PClassActor* cls, FName type, double factor);
void SetPainChance(PClassActor* cls, FName type, int chance);

// Registers the conversation, spawn and editor numbers of every class.
void StaticSetActorNums();
// Steps of the start-up that come after loading the actor definitions:
// the actor class list and the alternative HUD icons (by game, then the
// ALTHUDCF lumps).
void CollectActorClasses();
void InitAltHudIcons();

struct DamageTypeDefinition
{
	FString Obituary;
	double DefaultFactor = 1.0;
	bool ReplaceFactor = false;
	bool NoArmor = false;

	// Stores a copy under the type, replacing an earlier definition.
	void Apply(FName type) const;
	static DamageTypeDefinition* Get(FName type);
	static bool IgnoreArmor(FName type);
	static FString GetObituary(FName type);
	static double GetMobjDamageFactor(FName type, const DmgFactors* factors);
	static int ApplyMobjDamageFactor(int damage, FName type, const DmgFactors* factors);
	static void Clear();
};

// The process-wide argument buffer of state action calls.
extern TArray<VMValue> ActionArgumentBuffer;
