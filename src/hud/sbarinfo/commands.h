#pragma once
// The command classes of SBARINFO that others build on (the image, text and
// number commands), the makers of every command class by keyword, and the
// player and item facts the commands read.

#include <cstdint>

#include "draw2d/font.h"
#include "hud/sbarinfo/command_model.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "utility/fstring.h"
#include "utility/name.h"

class AActor;
class FBaseCVar;
class FGameTexture;
class PClass;
struct player_t;

// The makers of the commands, one per keyword.
SBarInfoCommand* NewCommandDrawImage(SBarInfo* script);
SBarInfoCommand* NewCommandDrawNumber(SBarInfo* script);
SBarInfoCommand* NewCommandDrawSwitchableImage(SBarInfo* script);
SBarInfoCommand* NewCommandDrawMugShot(SBarInfo* script);
SBarInfoCommand* NewCommandDrawSelectedInventory(SBarInfo* script);
SBarInfoCommand* NewCommandDrawInventoryBar(SBarInfo* script);
SBarInfoCommand* NewCommandDrawBar(SBarInfo* script);
SBarInfoCommand* NewCommandDrawGem(SBarInfo* script);
SBarInfoCommand* NewCommandDrawShader(SBarInfo* script);
SBarInfoCommand* NewCommandDrawString(SBarInfo* script);
SBarInfoCommand* NewCommandDrawKeyBar(SBarInfo* script);
SBarInfoCommand* NewCommandGameMode(SBarInfo* script);
SBarInfoCommand* NewCommandPlayerClass(SBarInfo* script);
SBarInfoCommand* NewCommandPlayerType(SBarInfo* script);
SBarInfoCommand* NewCommandAspectRatio(SBarInfo* script);
SBarInfoCommand* NewCommandIsSelected(SBarInfo* script);
SBarInfoCommand* NewCommandUsesAmmo(SBarInfo* script);
SBarInfoCommand* NewCommandUsesSecondaryAmmo(SBarInfo* script);
SBarInfoCommand* NewCommandHasWeaponPiece(SBarInfo* script);
SBarInfoCommand* NewCommandInventoryBarNotVisible(SBarInfo* script);
SBarInfoCommand* NewCommandWeaponAmmo(SBarInfo* script);
SBarInfoCommand* NewCommandInInventory(SBarInfo* script);
SBarInfoCommand* NewCommandIfHealth(SBarInfo* script);
SBarInfoCommand* NewCommandIfInvulnerable(SBarInfo* script);
SBarInfoCommand* NewCommandIfWaterLevel(SBarInfo* script);
SBarInfoCommand* NewCommandIfCVarInt(SBarInfo* script);

namespace sbarinfo
{
// The player's two god-mode cheat bits.
constexpr uint32_t GodModeCheatBits = 0x2 | 0x2000000;
// The level's time in tics, 0 without a level.
int LevelTime();
// Integer and object script fields of items and pawns, read by name; the
// fallback when the object or field is missing.
int IntField(const AActor* actor, const char* field, int fallback = 0);
double DoubleField(const AActor* actor, const char* field, int index = 0, double fallback = 0);
AActor* ActorField(const AActor* actor, const char* field);
PClass* ClassField(const AActor* actor, const char* field);
FName NameField(const AActor* actor, const char* field);
// The item's Amount and MaxAmount.
int Amount(const AActor* item);
int MaxAmount(const AActor* item);
// The item of exactly that class, or one of it or its subclasses.
AActor* FindItem(const AActor* owner, const PClass* cls, bool subclass = false);
// A class by name that derives from the base class (by name); the message
// is printed with the name when it does not, and the base class taken.
PClass* ClassOf(FScanner& sc, const char* name, const char* baseName, const char* message);
bool IsDescendantOf(const PClass* cls, const char* baseName);
// The level's inventory bar is switched off.
bool NoInventoryBar();
// The pawn of the status bar's player, null without one.
AActor* PlayerActor(const player_t* player);
// The script function PlayerPawn.GetEffectTicsForItem: the power-up's
// remaining and maximum tics; false when it cannot be called.
bool GetEffectTicsForItem(AActor* pawn, PClass* item, int& remaining, int& maximum);
// A font by name; null when there is none.
FFont* FindFont(const char* name);
// The integer value of a bool or int console variable; false otherwise.
bool CVarIntValue(FBaseCVar* cvar, int& value);
}

class CommandDrawImage : public SBarInfoCommandFlowControl
{
public:
	enum ImageType
	{
		PLAYERICON,
		AMMO1,
		AMMO2,
		ARMOR,
		WEAPONICON,
		SIGIL,
		HEXENARMOR_ARMOR,
		HEXENARMOR_SHIELD,
		HEXENARMOR_HELM,
		HEXENARMOR_AMULET,
		INVENTORYICON,
		SELECTEDINVENTORYICON = 12,
		IMAGE = 13,
	};
	// Placements: 17 the default, 66 centred, 68 centred on the bottom edge.
	enum Offset
	{
		TOP = 0x1,
		VMIDDLE = 0x2,
		BOTTOM = 0x4,
		LEFT = 0x10,
		RIGHT = 0x20,
		HMIDDLE = 0x40,
		CENTER = VMIDDLE | HMIDDLE,
		CENTER_BOTTOM = BOTTOM | HMIDDLE,
	};
	// The box bit and the fallback-block bit beside the drawing flags.
	static constexpr int FLAG_BOX = 0x800000;
	static constexpr int FLAG_ALTERNATEONFAIL = 0x1000000;

	explicit CommandDrawImage(SBarInfo* script) : SBarInfoCommandFlowControl(script) {}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override;
	void Parse(FScanner& sc, bool fullScreenOffsets) override;
	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override;

	bool translatable = false;
	int32_t imageSource = IMAGE;
	int32_t image = -1;
	int32_t iconTexture = -1;
	int32_t maxWidth = -1;
	int32_t maxHeight = -1;
	double scaleX = 1;
	double scaleY = 1;
	int32_t flags = 0;
	bool applyScale = false;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
	int32_t offsetFlags = TOP | LEFT;
	FGameTexture* texture = nullptr;
	double alpha = 1;

protected:
	// The source, position, alignment, box and flags; true when the command
	// goes on with a fallback block.
	void ParseImage(FScanner& sc, bool fullScreenOffsets);
	// The picture the source gives now; false when the rest of the tick is
	// to be skipped (a Hexen armor piece not owned).
	bool GetPicture(const DSBarInfo* statusBar);
	void DrawImage(const SBarInfoMainBlock* block, const DSBarInfo* statusBar);
};

class CommandDrawString : public SBarInfoCommand
{
public:
	enum StringKind
	{
		LEVELNAME,
		LEVELLUMP,
		SKILLNAME,
		PLAYERCLASS,
		PLAYERNAME,
		AMMO1TAG,
		AMMO2TAG,
		WEAPONTAG,
		INVENTORYTAG,
		GLOBALVAR,
		GLOBALARRAY,
		TIME,
		LOGTEXT,
		CONSTANT,
	};
	enum Alignment
	{
		ALIGN_RIGHT,
		ALIGN_LEFT,
		ALIGN_CENTER,
	};

	explicit CommandDrawString(SBarInfo* script) : SBarInfoCommand(script) {}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override;
	void Parse(FScanner& sc, bool fullScreenOffsets) override;
	void Reset() override;
	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override;

	void RealignString();
	// The string kind word and its argument (globalvar, globalarray).
	void ParseStringKind(FScanner& sc);

	bool breakLines = false;
	int32_t breakWidth = 320;
	bool shadow = false;
	int32_t shadowX = 2;
	int32_t shadowY = 2;
	int32_t spacing = 0;
	FFont* font = nullptr;
	int32_t translation = CR_UNTRANSLATED;
	SBarInfoCoordinate startX;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
	int64_t cacheValue = -1;
	int32_t stringKind = CONSTANT;
	int32_t valueArgument = 0;
	FString text;
	FString label;
	int32_t alignment = ALIGN_RIGHT;

protected:
	// Reads "(x, y)" after drawshadow when given.
	void ParseShadow(FScanner& sc);
	// Reads "(right)", "(left)" or "(center)" after alignment.
	void ParseAlignment(FScanner& sc);
	FFont* ParseFont(FScanner& sc, bool unknownIsError);
	// The ACS value a globalvar or globalarray kind reads.
	int ACSValue() const;
};

class CommandDrawNumber : public CommandDrawString
{
public:
	enum NumberKind
	{
		HEALTH,
		ARMOR,
		AMMO1,
		AMMO2,
		AMMO,
		AMMO1CAPACITY,
		AMMO2CAPACITY,
		AMMOCAPACITY,
		FRAGS,
		INVENTORY,
		KILLS,
		MONSTERS,
		ITEMS,
		TOTALITEMS,
		SECRETS,
		TOTALSECRETS,
		ARMORCLASS,
		GLOBALVARNUMBER,
		GLOBALARRAYNUMBER,
		POWERUPTIME,
		AIRTIME,
		SELECTEDINVENTORY,
		ACCURACY,
		STAMINA,
		KEYS,
		SCORE,
		SAVEPERCENT,
		INTCVAR,
		CONSTANTNUMBER,
	};

	explicit CommandDrawNumber(SBarInfo* script) : CommandDrawString(script) {}

	void Parse(FScanner& sc, bool fullScreenOffsets) override;
	void Reset() override;
	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override;

	bool fillZeros = false;
	bool whenNotZero = false;
	bool dontCap = false;
	bool hasPrefix = false;
	int32_t interpolationSpeed = 0;
	int32_t drawValue = 0;
	int32_t length = 3;
	int32_t lowValue = -1;
	int32_t lowTranslation = CR_UNTRANSLATED;
	int32_t highValue = -1;
	int32_t highTranslation = CR_UNTRANSLATED;
	int32_t normalTranslation = CR_UNTRANSLATED;
	int32_t numberKind = CONSTANTNUMBER;
	PClass* inventoryItem = nullptr;
	FString prefixPadding;
	FString cvarName;

protected:
	// The number the kind gives now; false when there is no item to show.
	bool GetNumber(const DSBarInfo* statusBar, int& number) const;
};

// Moves shown toward goal as numbers and gems do: by 1 below a gap of 4,
// else by the smaller of the speed and a quarter of the gap.
int InterpolateStep(int shown, int goal, int speed);
