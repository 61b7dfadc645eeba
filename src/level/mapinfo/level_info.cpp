#include "level/mapinfo/level_info.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "utility/string_table.h"

TArray<level_info_t> LevelInfos;
level_info_t DefaultLevelInfo;
TArray<cluster_info_t> ClusterInfos;
cluster_info_t DefaultClusterInfo;

void level_info_t::Reset()
{
	levelnum = 0;
	MapName = "";
	NextMap = "";
	NextSecretMap = "";
	TitlePatch = "";
	SkyPic1 = SkyPic2 = "-NOFLAT-";
	FadeTable = "COLORMAP";
	Colormap = "COLORMAP";
	F1Pic = "";
	BorderTexture = "";
	MapBackground = "";
	cluster = 0;
	partime = 0;
	sucktime = 0;
	flags = 0;
	flags2 = gameinfo.gametype == GAME_Hexen ? 0 : 4;
	flags3 = 0;
	LightningSound = "world/thunder";
	Music = "";
	LevelName = "";
	MapLabel = "";
	AuthorName = "";
	VertWallShade = 8;
	HorizWallShade = -8;
	musicorder = 0;
	Snapshot.Clean();
	DeferredScripts.Clear();
	skyspeed1 = skyspeed2 = 0;
	FadeTo = 0;
	OutsideFog = 0xff000000;
	cdtrack = 0;
	CdId = 0;
	gravity = 0;
	aircontrol = 0;
	WarpTrans = 0;
	airsupply = 20;
	compatflags = compatflags2 = 0;
	CompatMask = CompatMask2 = 0;
	Translator = "";
	DefaultEnvironment = 0;
	deathsequence = NAME_None;
	SlideShow = NAME_None;
	HazardColor = 0xff004200;
	HazardFlash = 0xff00ff00;
	fogdensity = 0;
	outsidefogdensity = 0;
	skyfog = 0;
	pixelstretch = 1.2f;
	RedirectType = NAME_None;
	RedirectMapName = "";
	RedirectCVar = NAME_None;
	RedirectCVarMapName = "";
	EnterPic = "";
	ExitPic = "";
	EnterAnim = "";
	ExitAnim = "";
	InterMusic = "";
	InterMusicOrder = 0;
	SoundInfo = "";
	SndSeq = "";
	teamdamage = 0;
	SpecialActions.Clear();
	PrecacheSounds.Clear();
	LightMode = -1;
	BrightFog = -1;
	LightAdditiveSurfaces = -1;
	NoTextureFill = -1;
	SkyRotateVector[0] = SkyRotateVector[1] = 0;
	SkyRotateVector[2] = 1;
	SkyRotateVector2[0] = SkyRotateVector2[1] = 0;
	SkyRotateVector2[2] = 1;
	LightBlendMode = 0;
	ToneMap = 0;
}

void cluster_info_t::Reset()
{
	cluster = 0;
	FinaleFlat = "";
	ExitText = "";
	EnterText = "";
	MessageMusic = "";
	musicorder = 0;
	flags = 0;
	cdtrack = 0;
	ClusterName = "";
	CdId = 0;
}

namespace
{

std::string NameKey(const char* name)
{
	std::string key = name;
	for (char& c : key) c = char(toupper(uint8_t(c)));
	return key;
}

class FLevelInfoIndex
{
public:
	// The first record of the name, as a walk of the list finds it.
	level_info_t* Find(const char* name)
	{
		Update();
		auto found = byName.find(NameKey(name));
		if (found == byName.end()) return nullptr;
		level_info_t& info = LevelInfos[found->second];
		if (info.MapName.CompareNoCase(name) == 0) return &info;
		// Renamed after it was indexed: learn the list anew.
		Rebuild();
		found = byName.find(NameKey(name));
		return found == byName.end() ? nullptr : &LevelInfos[found->second];
	}

	void ClaimLevelNumber(level_info_t& info)
	{
		Update();
		if (info.levelnum == 0) return;
		// A record outside the list (a map block read into a record nobody
		// keeps) takes the number away all the same.
		const bool listed = &info >= LevelInfos.Data() && &info < LevelInfos.Data() + LevelInfos.Size();
		const unsigned self = listed ? unsigned(&info - LevelInfos.Data()) : LevelInfos.Size();
		std::vector<unsigned>& holders = byNumber[info.levelnum];
		for (unsigned holder : holders)
		{
			// A holder may have changed its number since; it keeps that one.
			if (holder != self && LevelInfos[holder].levelnum == info.levelnum) LevelInfos[holder].levelnum = 0;
		}
		holders.clear();
		if (listed) holders.push_back(self);
	}

private:
	// Indexes the records added since the last lookup; a list that shrank
	// (cleared and refilled) is indexed anew.
	void Update()
	{
		if (LevelInfos.Size() < indexed) Rebuild();
		for (; indexed < LevelInfos.Size(); indexed++)
		{
			byName.emplace(NameKey(LevelInfos[indexed].MapName.GetChars()), indexed);
			byNumber[LevelInfos[indexed].levelnum].push_back(indexed);
		}
	}

	void Rebuild()
	{
		byName.clear();
		byNumber.clear();
		indexed = 0;
		Update();
	}

	std::unordered_map<std::string, unsigned> byName;
	// The records that held each number when last seen; a record may be in
	// several lists, and only a record that still holds the number counts.
	std::unordered_map<int, std::vector<unsigned>> byNumber;
	unsigned indexed = 0;
};

std::unique_ptr<FLevelInfoIndex> ActiveIndex;

}

FLevelInfoIndexScope::FLevelInfoIndexScope() : owner(ActiveIndex == nullptr)
{
	if (owner) ActiveIndex = std::make_unique<FLevelInfoIndex>();
}

FLevelInfoIndexScope::~FLevelInfoIndexScope()
{
	if (owner) ActiveIndex.reset();
}

void ClaimLevelNumber(level_info_t& info)
{
	if (ActiveIndex != nullptr)
	{
		ActiveIndex->ClaimLevelNumber(info);
		return;
	}
	for (level_info_t& other : LevelInfos)
	{
		if (&other != &info && other.levelnum == info.levelnum) other.levelnum = 0;
	}
}

level_info_t* FindLevelInfo(const char* mapname, bool allowdefault)
{
	level_info_t* found = nullptr;
	if (ActiveIndex != nullptr)
	{
		found = ActiveIndex->Find(mapname);
	}
	else
	{
		for (unsigned i = 0; i < LevelInfos.Size() && found == nullptr; i++)
		{
			if (LevelInfos[i].MapName.CompareNoCase(mapname) == 0) found = &LevelInfos[i];
		}
	}
	if (found != nullptr || !allowdefault) return found;
	if (DefaultLevelInfo.LevelName.IsEmpty())
	{
		DefaultLevelInfo.SkyPic1 = DefaultLevelInfo.SkyPic2 = "SKY1";
		DefaultLevelInfo.LevelName = "Unnamed";
	}
	return &DefaultLevelInfo;
}

level_info_t* FindLevelByNum(int num)
{
	for (unsigned i = 0; i < LevelInfos.Size(); i++)
	{
		if (LevelInfos[i].levelnum == num) return &LevelInfos[i];
	}
	return nullptr;
}

bool CheckWarpTransMap(FString& mapname, bool substitute)
{
	const char* text = mapname.GetChars();
	if (text[0] != '&' || (text[1] | 0x20) != 'w' || (text[2] | 0x20) != 't' || text[3] != '@') return false;
	const int number = atoi(text + 4);
	for (int i = int(LevelInfos.Size()) - 1; i >= 0; i--)
	{
		if (LevelInfos[i].WarpTrans == number)
		{
			mapname = LevelInfos[i].MapName;
			return true;
		}
	}
	if (substitute)
	{
		// Only the digits that are there: a short name such as "&wt@5" must
		// not read past its end.
		mapname = FString("MAP") + mapname.Mid(4, 2);
	}
	return false;
}

bool SecretLevelVisited()
{
	for (const level_info_t& info : LevelInfos)
	{
		if ((info.flags3 & LEVEL3_SECRET) && (info.flags & LEVEL_VISITED)) return true;
	}
	return false;
}

cluster_info_t* FindClusterInfo(int cluster)
{
	for (unsigned i = 0; i < ClusterInfos.Size(); i++)
	{
		if (ClusterInfos[i].cluster == cluster) return &ClusterInfos[i];
	}
	return &DefaultClusterInfo;
}

void G_ClearSnapshots()
{
	for (level_info_t& info : LevelInfos) info.Snapshot.Clean();
	if (Level != nullptr && Level->info != nullptr) Level->info->Snapshot.Clean();
	if (currentVMLevel != nullptr && currentVMLevel->info != nullptr) currentVMLevel->info->Snapshot.Clean();
	if (SnapshotsClearedHook != nullptr) SnapshotsClearedHook();
}

void (*SnapshotsClearedHook)() = nullptr;

void P_RemoveDefereds()
{
	for (level_info_t& info : LevelInfos) info.DeferredScripts.Clear();
}

FString level_info_t::LookupLevelName(uint32_t* langtable) const
{
	if (langtable != nullptr) *langtable = 0;
	if (!(flags & LEVEL_LOOKUPLEVELNAME)) return LevelName;
	const char* text = LocalStrings.CheckString(LevelName.GetChars(), langtable);
	if (text == nullptr) return LevelName;

	char prefix[32] = "";
	const char* name = MapName.GetChars();
	const size_t length = MapName.Len();
	if (length >= 4 && name[0] == 'E' && name[2] == 'M')
	{
		snprintf(prefix, sizeof(prefix), "%s: ", name);
	}
	else if (length >= 4 && strncmp(name, "MAP", 3) == 0)
	{
		snprintf(prefix, sizeof(prefix), "%d: ", atoi(name + 3));
	}
	else if (length >= 6 && strncmp(name, "LEVEL", 5) == 0)
	{
		snprintf(prefix, sizeof(prefix), "%d: ", atoi(name + 5));
	}
	if (prefix[0] != 0)
	{
		const char* found = strstr(text, prefix);
		if (found != nullptr) return FString(found + strlen(prefix));
	}
	return FString(text);
}

level_info_t* level_info_t::CheckLevelRedirect()
{
	// Item redirects need the players' inventories, which the actor code
	// does not offer yet; the console-variable redirect works on its own.
	if (RedirectCVar == NAME_None) return nullptr;
	FBaseCVar* variable = FindCVar(RedirectCVar.GetChars(), nullptr);
	if (variable == nullptr || variable->GetRealType() != ECVarType::Bool || (variable->GetFlags() & 0x4000)) return nullptr;
	if (FBaseCVar::ToInt(variable->GetGenericRep(ECVarType::Int), ECVarType::Int) != 0 &&
		P_CheckMapData(RedirectCVarMapName.GetChars()))
	{
		return FindLevelInfo(RedirectCVarMapName.GetChars(), true);
	}
	return nullptr;
}

bool level_info_t::isValid() const
{
	return this == &DefaultLevelInfo || MapName.IsNotEmpty();
}
