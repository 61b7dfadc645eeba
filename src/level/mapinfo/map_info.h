#pragma once
// The MAPINFO pass: the reader of MAPINFO and OMAPINFO lumps in both
// syntaxes, the episode list and the entry points of the start-up pass.

#include <memory>

#include "level/mapinfo/level_info.h"
#include "utility/scanner.h"

struct FEpisodeEntry
{
	FString EpisodeName;
	FString EpisodeMap;
	FString PicName;
	char Shortcut = 0;
	bool NoSkillMenu = false;
	CutsceneDef Intro;
};

extern TArray<FEpisodeEntry> EpisodeList;
// The lumps the pass has opened, in the order it opened them.
extern TArray<int> ProcessedMapinfoLumps;

class FMapInfoParser
{
public:
	enum ESyntaxMode
	{
		FMT_Unknown,
		FMT_Old,
		FMT_New,
	};

	FScanner sc;
	int SyntaxMode = FMT_Unknown;
	// The old-syntax map header gave a bare number.
	bool NumberedMaps = false;

	explicit FMapInfoParser(FScanner::SymbolTable* symbols = nullptr, int mode = FMT_Unknown)
		: sc(symbols), SyntaxMode(mode)
	{
	}

	bool ParseLookupName(FString& dest);
	void ParseMusic(FString& name, int& order);
	void ParseLumpOrTextureName(FString& name);
	void ParseCutscene(CutsceneDef& cdef);
	void ParseExitText(FName formap, level_info_t* info);
	void ParseExitMusic(FName formap, level_info_t* info);
	void ParseExitBackdrop(FName formap, level_info_t* info, bool ispic);

	void ParseCluster();
	void ParseNextMap(FString& mapname);
	level_info_t* ParseMapHeader(level_info_t& defaultinfo);
	void ParseMapDefinition(level_info_t& leveldef);
	void ParseEpisodeInfo();
	void ParseSkill();
	void ParseMapInfo(int lump, level_info_t& gamedefaults, level_info_t& defaultinfo);

	// Blocks whose readers belong to other parts of the engine.
	void ParseDoomEdNums();
	void ParseSpawnNums();
	void ParseConversationIDs();
	void ParseIntermission();
	void ParseAMColors(bool overlay);
	void ParseDamageDefinition();
	FName CheckEndSequence();
	FName ParseEndGame();

	void ParseOpenBrace();
	bool ParseCloseBrace();
	bool CheckAssign();
	void ParseAssign();
	void MustParseAssign();
	void ParseComma();
	bool CheckNumber();
	bool CheckFloat();
	void SkipToNext();
	void CheckEndOfFile(const char* block);
	// The next word of a block. The scanner leaves its end flag clear when
	// only whitespace followed the last word; a block that runs out of words
	// has reached the end all the same.
	bool GetBlockWord()
	{
		if (sc.GetString()) return true;
		sc.End = true;
		return false;
	}
	// Skips a brace-delimited block, nested braces included.
	void SkipBlock();

	void ParseGameInfo();

	// A map name from a definition lump that is fit to reach the map opener:
	// false (with a message) for "file:" paths, which would open any local file.
	bool CheckMapName(const FString& name);
};

// The whole MAPINFO pass of the start-up; basemapinfo is the full name of the
// game's base definitions inside the engine's archive, empty for none.
void G_ParseMapInfo(FString basemapinfo);
void G_ClearMapinfo();

// Valued level options: key, handler and whether the old syntax has it.
struct FMapOptInfo
{
	const char* name;
	void (*handler)(FMapInfoParser& parse, level_info_t* info);
	bool old;
};

// The option tables, for the map block reader.
bool ApplyMapFlagOption(FMapInfoParser& parse, level_info_t* info);
const FMapOptInfo* FindMapOption(const char* key);
int MapFlagOptionCount();
int MapValuedOptionCount();

// How deeply includes may nest below the lump a pass opened. A loop is
// caught by the stack of lumps being read; this bounds a long chain of
// distinct lumps, each of which holds a parser on the call stack.
constexpr int MAX_MAPINFO_INCLUDE_DEPTH = 32;
