#pragma once
// The status bar's face graphic: a small animation whose state follows what
// happens to the player (pain, big damage, a new weapon, a rampage of firing,
// invulnerability, death). The states and their frames come from SBARINFO's
// mug-shot definitions.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

class FGameTexture;
struct player_t;

struct FMugShotFrame
{
	// The graphic name suffixes, one per variant or direction.
	TArray<FString> GraphicNames;
	// Tics the frame shows; -1 forever.
	int32_t FrameTics = 0;

	FGameTexture* GetTexture(const char* defaultFace, const char* skinFace, int random, int level, int direction,
		bool usesLevels, bool health2, bool healthSpecial, bool directional) const;
};

struct FMugShotState
{
	enum : uint8_t
	{
		USES_LEVELS = 0x1,
		HEALTH2 = 0x2,
		HEALTHSPECIAL = 0x4,
		DIRECTIONAL = 0x8,
		FINISHED = 0x10,
	};

	explicit FMugShotState(FName name = NAME_None);

	void Tick();
	void Reset();
	const FMugShotFrame& GetCurrentFrame() const { return FrameList[FrameIndex]; }
	bool IsFinished() const { return (StateFlagBits & FINISHED) != 0; }

	uint8_t StateFlagBits = FINISHED;
	uint32_t FrameIndex = 0;
	int32_t TicsLeft = 0;
	int32_t RandomPick = 0;
	FName StateName;
	TArray<FMugShotFrame> FrameList;
};

// Every defined state, looked up by exact name in table order.
extern TArray<FMugShotState> MugShotStateTable;
FMugShotState* FindMugShotState(FName name);
int FindMugShotStateIndex(FName name);

class FMugShot
{
public:
	// The flags a caller gives with each face request.
	enum StateFlags
	{
		STANDARD = 0x0,
		XDEATHFACE = 0x1,
		ANIMATEDGODMODE = 0x2,
		DISABLEGRIN = 0x4,
		DISABLEOUCH = 0x8,
		DISABLEPAIN = 0x10,
		DISABLERAMPAGE = 0x20,
		CUSTOM = 0x40,
	};

	FMugShot() { Reset(); }

	void Reset();
	void Tick(player_t* player);
	bool SetState(const char* stateName, bool waitTillDone = false, bool reset = false);
	int UpdateState(player_t* player, int stateFlags = STANDARD);
	FGameTexture* GetFace(player_t* player, const char* defaultFace, int accuracy, int stateFlags = STANDARD);

	FMugShotState* ActiveState = nullptr;
	int32_t FireTics = 0;
	int32_t PainDirection = 1;
	int32_t HealthThisTic = -1;
	int32_t HealthLastTic = -1;
	bool GrinPending = false;
	bool DamageFaceShowing = false;
	bool MayGoNormal = true;
	bool OuchShowing = false;

private:
	// "ouch." or "pain." and the player's last damage type.
	FString DamageStateName(player_t* player, bool useOuch) const;
};
