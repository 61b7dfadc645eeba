#pragma once
// The level and cluster information records that MAPINFO, OMAPINFO and
// UMAPINFO fill at start-up, the two tables that hold them and the lookups
// over those tables.

#include <cstdint>

#include "common/audio/movies/cutscene_definition.h"
#include "filesystem/decompress.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"


// A text shown when the level is left for one destination.
struct FExitTextEntry
{
	enum : uint16_t
	{
		DEF_TEXT = 0x1,
		DEF_MUSIC = 0x2,
		DEF_BACKDROP = 0x4,
		DEF_LOOKUP = 0x8,
		DEF_PIC = 0x10,
	};
	uint16_t mDefined = 0;
	int16_t mOrder = -1;
	FString mText;
	FString mMusic;
	FString mBackdrop;
};

// A special run when every monster of a class is dead. Bit 0x40000000 of
// the special marks a classic line type (from UMAPINFO) that the boss death
// translates before running it.
struct FSpecialActionEntry
{
	FName Type;
	int Action = 0;
	int Args[5] = {};
};

// A script action waiting for the next visit of its level.
struct acsdefered_t
{
	int type = 0;
	int script = 0;
	int args[4] = {};
	int playernum = -1;
};

struct FMusicAndOrder
{
	FString music;
	int order = 0;
};

// Bits of level_info_t::flags that are not level options.
enum : uint32_t
{
	LEVEL_LOOKUPLEVELNAME = 0x4000000,
	LEVEL_VISITED = 0x80000000,
};

enum : uint32_t
{
	LEVEL2_NUMBEREDMAP = 0x800000,
	LEVEL2_NEEDCLUSTERTEXT = 0x20,
	LEVEL2_NOCLUSTERTEXT = 0x200000,
	LEVEL3_SECRET = 0x200000,
};

// Cluster flags.
enum : uint32_t
{
	CLUSTER_HUB = 0x1,
	CLUSTER_EXITTEXTINLUMP = 0x2,
	CLUSTER_ENTERTEXTINLUMP = 0x4,
	CLUSTER_FINALEPIC = 0x8,
	CLUSTER_LOOKUPEXITTEXT = 0x10,
	CLUSTER_LOOKUPENTERTEXT = 0x20,
	CLUSTER_LOOKUPCLUSTERNAME = 0x80,
	CLUSTER_ALLOWINTERMISSION = 0x100,
};

// A level's stored state for a hub return. Owns its buffer; copying a record
// never shares it, since two records freeing one buffer would corrupt memory.
struct FLevelSnapshot : FileSys::FCompressedBuffer
{
	FLevelSnapshot() = default;
	FLevelSnapshot(const FLevelSnapshot&) {}
	FLevelSnapshot& operator=(const FLevelSnapshot&) { return *this; }
	~FLevelSnapshot() { Clean(); }
};

struct level_info_t
{
	int levelnum = 0;
	FString MapName;
	FString NextMap;
	FString NextSecretMap;
	FString TitlePatch;
	FString SkyPic1;
	FString SkyPic2;
	FString FadeTable;
	FString Colormap;
	FString F1Pic;
	FString BorderTexture;
	FString MapBackground;
	TMap<FName, FExitTextEntry> ExitTexts;
	int cluster = 0;
	int partime = 0;
	int sucktime = 0;
	uint32_t flags = 0;
	uint32_t flags2 = 0;
	uint32_t flags3 = 0;
	FString LightningSound = "world/thunder";
	FString Music;
	FString LevelName;
	FString MapLabel;
	FString AuthorName;
	int8_t VertWallShade = 0;
	int8_t HorizWallShade = 0;
	int musicorder = 0;
	FLevelSnapshot Snapshot;
	TArray<acsdefered_t> DeferredScripts;
	float skyspeed1 = 0;
	float skyspeed2 = 0;
	PalEntry FadeTo = 0;
	PalEntry OutsideFog = 0;
	int cdtrack = 0;
	uint32_t CdId = 0;
	double gravity = 0;
	double aircontrol = 0;
	int WarpTrans = 0;
	int airsupply = 0;
	uint32_t compatflags = 0;
	uint32_t compatflags2 = 0;
	uint32_t CompatMask = 0;
	uint32_t CompatMask2 = 0;
	FString Translator;
	int DefaultEnvironment = 0;
	FName deathsequence;
	FName SlideShow;
	PalEntry HazardColor = 0;
	PalEntry HazardFlash = 0;
	int fogdensity = 0;
	int outsidefogdensity = 0;
	int skyfog = 0;
	float pixelstretch = 1.2f;
	FName RedirectType;
	FString RedirectMapName;
	FName RedirectCVar;
	FString RedirectCVarMapName;
	FString EnterPic;
	FString ExitPic;
	FString EnterAnim;
	FString ExitAnim;
	FString InterMusic;
	int InterMusicOrder = 0;
	TMap<FName, FMusicAndOrder> MapInterMusic;
	FString SoundInfo;
	FString SndSeq;
	double teamdamage = 0;
	TMap<int, FName> MusicMap;
	TArray<FSpecialActionEntry> SpecialActions;
	TArray<int> PrecacheSounds;
	TArray<FString> PrecacheTextures;
	TArray<FName> PrecacheClasses;
	// Class names of the level option "EventHandlers", in file order.
	TArray<FString> EventHandlers;
	int8_t LightMode = -1;
	int8_t BrightFog = -1;
	int8_t LightAdditiveSurfaces = -1;
	int8_t NoTextureFill = -1;
	float SkyRotateVector[3] = { 0, 0, 1 };
	float SkyRotateVector2[3] = { 0, 0, 1 };
	FString EDataName;
	FString AcsName;
	bool FsNoCheckPosition = false;
	int8_t LightBlendMode = 0;
	int8_t ToneMap = 0;
	CutsceneDef Intro;
	CutsceneDef Outro;

	level_info_t() { Reset(); }
	void Reset();
	FString LookupLevelName(uint32_t* langtable = nullptr) const;
	level_info_t* CheckLevelRedirect();
	bool isValid() const;
};

struct cluster_info_t
{
	int cluster = 0;
	FString FinaleFlat;
	FString ExitText;
	FString EnterText;
	FString MessageMusic;
	CutsceneDef Intro;
	CutsceneDef Outro;
	CutsceneDef GameOver;
	int musicorder = 0;
	uint32_t flags = 0;
	int cdtrack = 0;
	FString ClusterName;
	uint32_t CdId = 0;

	void Reset();
};

extern TArray<level_info_t> LevelInfos;
extern level_info_t DefaultLevelInfo;
extern TArray<cluster_info_t> ClusterInfos;
extern cluster_info_t DefaultClusterInfo;

level_info_t* FindLevelInfo(const char* mapname, bool allowdefault = true);

// While MAPINFO and UMAPINFO are read, every map is looked up by name as it
// is defined, and its level number taken from any map that held it: walking
// the list for each made a file of 100,000 maps take over a minute. While a
// scope lives, FindLevelInfo answers from a hash of the names and
// ClaimLevelNumber from one of the numbers. Records added meanwhile get their
// name before the next lookup (the parsers name a record as they add it).
class FLevelInfoIndexScope
{
public:
	FLevelInfoIndexScope();
	~FLevelInfoIndexScope();
	FLevelInfoIndexScope(const FLevelInfoIndexScope&) = delete;
	FLevelInfoIndexScope& operator=(const FLevelInfoIndexScope&) = delete;

private:
	// Scopes nest; the outermost builds and drops the index.
	bool owner;
};

// Takes the record's level number from every other record that has it.
void ClaimLevelNumber(level_info_t& info);
level_info_t* FindLevelByNum(int num);
bool CheckWarpTransMap(FString& mapname, bool substitute);
bool SecretLevelVisited();
cluster_info_t* FindClusterInfo(int cluster);
void G_ClearSnapshots();
// Run by G_ClearSnapshots once no snapshot is left: the script string pool
// drops the locks that kept the snapshots' strings. Filled by the map
// scripts (simulation/mapscripts/acs) at start-up.
extern void (*SnapshotsClearedHook)();
void P_RemoveDefereds();
