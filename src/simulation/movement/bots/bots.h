#pragma once
// The bots: computer players that take part like human ones. Each bot has a
// player slot and a brain (DBot) that writes the slot's tic command every
// tic; the manager (bglobal) keeps the roster of bots.cfg, adds and removes
// bots through net commands so that every peer does the same, and owns the
// marker actors the brains aim with.

#include <cstdint>

#include "console/cvars.h"
#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "utility/fstring.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class AActor;
class FByteReader;
class FSerializer;
struct FCheckPosition;
struct FLevelLocals;
struct line_t;
struct player_t;
struct sector_t;
struct ticcmd_t;

struct botskill_t
{
	int32_t aiming = 0;
	// Sent and saved, but nothing decides by it.
	int32_t perfection = 0;
	int32_t reaction = 0;
	int32_t isp = 0;
};

enum : int32_t
{
	BOTSTATE_AVAILABLE = 0,
	BOTSTATE_REQUESTED = 1, // the add command is on its way
	BOTSTATE_INGAME = 2,
};

// The statnum of the bots' brains.
constexpr int StatnumBots = 104;
// "team" value of a bot without a team.
constexpr int BotNoTeam = 255;
// The "color" argument of SpawnBot that means none was given.
constexpr int BotNoColor = 11;

// Buttons of the tic command the bots press.
constexpr uint32_t BotButtonAttack = 0x1;
constexpr uint32_t BotButtonUse = 0x2;
constexpr uint32_t BotButtonJump = 0x4;

struct BotRosterEntry
{
	BotRosterEntry* Next = nullptr;
	FString Name;
	// Pairs "\key\value", sent as the bot's user info.
	FString UserInfo;
	botskill_t Skill;
	int32_t State = BOTSTATE_AVAILABLE;
	int32_t LastTeam = BotNoTeam;
};

class DBot : public DThinker
{
	DECLARE_CLASS(DBot, DThinker)
public:
	void Clear();
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	// Thinking: fills the slot's next tic command.
	void Think();
	void ThinkForMove(ticcmd_t* cmd);
	void Set_enemy();
	AActor* Find_enemy();
	AActor* Choose_Mate();
	void WhatToGet(AActor* item);

	// Aiming, firing and moving.
	bool Check_LOS(AActor* target, double coneDegrees);
	void Pitch(AActor* target);
	void TurnToAng();
	void Dofire(ticcmd_t* cmd);
	double FireRox(AActor* enemy, ticcmd_t* cmd);
	bool Reachable(AActor* target);
	void Roam(ticcmd_t* cmd);
	bool Move(ticcmd_t* cmd);
	void NewChaseDir(ticcmd_t* cmd);
	bool TryWalk(ticcmd_t* cmd);

	player_t* player;
	double angle;
	TObjPtr<AActor> dest;
	TObjPtr<AActor> prev;
	TObjPtr<AActor> enemy;
	TObjPtr<AActor> missile;
	TObjPtr<AActor> mate;
	TObjPtr<AActor> lastmate;
	botskill_t skill;
	int32_t active;
	int32_t respawn;
	int32_t strafe;
	int32_t react;
	int32_t fight;
	int32_t roam;
	int32_t rocket;
	bool firstshot;
	bool sleft;
	bool allround;
	bool increase;
	double old[2];
};

class FCajunMaster
{
public:
	~FCajunMaster();

	bool LoadBots();
	void Init();
	void Main(FLevelLocals* level);
	void End();
	bool SpawnBot(const char* name, int color = BotNoColor);
	// Runs add-bot command 16 that player sent; the stream stands after the
	// code.
	void TryAddBot(FLevelLocals* level, FByteReader& stream, int player);
	bool DoAddBot(FLevelLocals* level, const char* info, botskill_t skill);
	// Runs remove-bots command 17 that player sent; false when the sender
	// may not remove bots and nothing changed.
	bool TryRemoveBots(FLevelLocals* level, int player);
	void RemoveAllBots(FLevelLocals* level, bool fromlist);
	void ClearPlayer(int slot, bool keepTeam);
	void StartTravel();
	void FinishTravel(FLevelLocals* level);
	void ForgetBots();
	void SetBodyAt(FLevelLocals* level, const TVector3<double>& pos, int which);
	bool IsLeader(player_t* player);
	bool IsDangerous(sector_t* sector);
	bool SafeCheckPosition(AActor* actor, double x, double y, FCheckPosition& tm);
	double FakeFire(AActor* source, AActor* dest, ticcmd_t* cmd);
	bool CleanAhead(AActor* thing, double x, double y, ticcmd_t* cmd);
	// The per-actor support pass: what each bot notices of this actor.
	void BotTick(AActor* thing);

	// The roster entry at index from the head; null past the end.
	BotRosterEntry* RosterEntry(int index) const;
	int RosterSize() const;

	TArray<FString> RespawnNames;
	int32_t BotCount = 0;
	BotRosterEntry* Roster = nullptr;
	int32_t SpawnTries = 0;
	int32_t WantedBotCount = 0;
	AActor* RoamCursor = nullptr;
	AActor* Body1 = nullptr;
	AActor* Body2 = nullptr;
	// Set while a brain or the support pass runs: what they spawn draws from
	// a generator of its own, so that bots do not shift the game's stream.
	bool Thinking = false;
	int32_t JoinTimer = 0;
};

extern FCajunMaster bglobal;

// The bots' folder of the data folder, ending in '/'.
FString M_GetCajunFolder();
// The path of the named file in the bots' folder of the data folder; empty
// when no such file exists.
FString M_GetCajunPath(const char* file);

// Direction steps of the eight compass directions (0 east, counter-clockwise;
// 8 none).
constexpr int BotDirNone = 8;
extern const double BotDirX[8];
extern const double BotDirY[8];

EXTERN_CVAR(Int, bot_next_color)
EXTERN_CVAR(Bool, bot_allowspy)
