#pragma once
// The loaded game's description record: set by base-game identification and
// by the GAMEINFO blocks of MAPINFO lumps, read by every subsystem.

#include <cstdint>

#include "level/mapinfo/level_info.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

// Game family bits of gameinfo_t::gametype.
enum : int
{
	GAME_Doom = 1,
	GAME_Heretic = 2,
	GAME_Hexen = 4,
	GAME_Strife = 8,
	GAME_Chex = 16,
};

// Bits of gameinfo_t::flags, taken from the base game's IWADINFO flags and
// read by the loading, map and title code.
enum : uint32_t
{
	GI_SHAREWARE = 0x2,
	GI_MENUHACK_EXTENDED = 0x4,
	GI_TEASER2 = 0x8,
	GI_COMPATSHORTTEX = 0x10,
	GI_COMPATSTAIRS = 0x20,
	GI_COMPATPOLY1 = 0x40,
	GI_COMPATPOLY2 = 0x80,
	GI_IGNORETITLEPATCHES = 0x200,
	GI_NOSECTIONMERGE = 0x400,
};

struct BorderDef
{
	uint8_t offset = 0;
	uint8_t size = 0;
	FString tl, t, tr, l, r, bl, b, br;
};

struct FontColorPair
{
	FName fontname;
	FName color;
};

struct gameinfo_t
{
	int flags = 0;
	// The game family (GAME_Doom ...), set when the base game is identified.
	int gametype = 0;
	// Prefix of the per-game sections of the configuration file ("Doom").
	FString ConfigName;
	FString titlePage;
	bool noTypedCheats = false;
	bool drawreadthis = false;
	bool noloopfinalemusic = false;
	bool intermissioncounter = false;
	bool nightmarefast = false;
	bool swapmenu = false;
	bool dontcrunchcorpses = false;
	bool correctprintbold = false;
	bool forcetextinmenus = false;
	bool forcenogfxsubstitution = false;
	TArray<FName> creditPages;
	TArray<FName> finalePages;
	TArray<FName> infoPages;
	TArray<FName> DefaultWeaponSlots[10];
	TArray<FName> PlayerClassNames;
	TArray<FName> PrecachedClasses;
	TArray<FString> PrecachedTextures;
	TArray<int> PrecachedSounds;
	// Class names of the event handlers GAMEINFO adds, in file order.
	TArray<FString> EventHandlers;
	FString titleMusic;
	int titleOrder = 0;
	float titleTime = 0;
	float advisoryTime = 0;
	float pageTime = 0;
	// The sound played for a chat message.
	FString chatSound;
	FString finaleMusic;
	int finaleOrder = 0;
	FString finaleFlat;
	FString borderFlat;
	FString SkyFlatName;
	FString ArmorIcon1;
	FString ArmorIcon2;
	FName BasicArmorClass;
	FName HexenArmorClass;
	FString pausesign;
	FString endoom;
	double Armor2Percent = 0;
	FString quitSound;
	BorderDef Border;
	double telefogheight = 0;
	int defKickback = 0;
	FString translator;
	uint32_t defaultbloodcolor = 0;
	uint32_t defaultbloodparticlecolor = 0;
	FString statusbar;
	int statusbarfile = -1;
	FName statusbarclass;
	FName althudclass;
	int statusbarclassfile = -1;
	FName MessageBoxClass;
	FName HelpMenuClass;
	FName MenuDelegateClass;
	FName backpacktype;
	FString intermissionMusic;
	int intermissionOrder = 0;
	FString CursorPic;
	uint32_t dimcolor = 0;
	float dimamount = 0;
	float bluramount = 0;
	int definventorymaxamount = 0;
	int defaultrespawntime = 0;
	int defaultdropstyle = 0;
	uint32_t pickupcolor = 0;
	TArray<FString> quitmessages;
	FName menufontcolor_title;
	FName menufontcolor_label;
	FName menufontcolor_value;
	FName menufontcolor_action;
	FName menufontcolor_header;
	FName menufontcolor_highlight;
	FName menufontcolor_selection;
	FName mSliderColor;
	FName mSliderBackColor;
	FString mBackButton;
	double gibfactor = 0;
	int textscreenx = 0;
	int textscreeny = 0;
	FName defaultconversationmenuclass;
	FName defaultendsequence;
	FString maparrow;
	FString cheatmaparrow;
	FString easyKey;
	FString cheatKey;
	FString dialogue;
	TArray<FString> adddialogues;
	FontColorPair mStatscreenMapNameFont;
	FontColorPair mStatscreenFinishedFont;
	FontColorPair mStatscreenEnteringFont;
	FontColorPair mStatscreenContentFont;
	FontColorPair mStatscreenAuthorFont;
	bool norandomplayerclass = false;
	bool forcekillscripts = false;
	FName statusscreen_single;
	FName statusscreen_coop;
	FName statusscreen_dm;
	int healthpic = 0;
	int berserkpic = 0;
	double normforwardmove[2] = {};
	double normsidemove[2] = {};
	int fullscreenautoaspect = 3;
	bool nomergepickupmsg = false;
	bool mHideParTimes = false;
	CutsceneDef IntroScene;

	const char* GetFinalePage(unsigned int num) const;
};

extern gameinfo_t gameinfo;

bool CheckGame(const char* name, bool chexisdoom);
