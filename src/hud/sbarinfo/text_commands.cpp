// The text and number commands of SBARINFO: drawstring, drawnumber and
// drawselectedinventory.

#include <algorithm>
#include <climits>
#include <cstring>

#include "console/cvars.h"
#include "hud/sbarinfo/commands.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/player_classes.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "utility/string_table.h"

using namespace sbarinfo;

namespace
{

const char* const StringKinds[] = {"levelname", "levellump", "skillname", "playerclass", "playername", "ammo1tag",
	"ammo2tag", "weapontag", "inventorytag", "globalvar", "globalarray", "time", "logtext", nullptr};

// The ACS globals through a checked index: parsing refuses bad ones, so a
// bad one here is a fault of the engine, reported as the VM would.
int32_t& ACSGlobal(int index)
{
	if (index < 0 || index >= NUM_GLOBALVARS)
	{
		I_Error("Out of bounds memory access in ACS VM");
	}
	return GlobalVariables[index];
}

FWorldGlobalArray& ACSGlobalArray(int index)
{
	if (index < 0 || index >= NUM_GLOBALVARS)
	{
		I_Error("Out of bounds memory access in ACS VM");
	}
	return GlobalArrays[index];
}

const char* ACSText(int value)
{
	const char* text = Level != nullptr ? Level->Behaviors.LookupString(uint32_t(value)) : nullptr;
	return text != nullptr ? text : "";
}

}

// ---------------------------------------------------------------------------

FFont* CommandDrawString::ParseFont(FScanner& sc, bool unknownIsError)
{
	if (!sc.CheckToken(TK_Identifier))
	{
		sc.MustGetToken(TK_StringConst);
	}
	FFont* found = FindFont(sc.TokenText);
	if (found == nullptr)
	{
		if (unknownIsError)
		{
			sc.ScriptError("Unknown font '%s'.", sc.TokenText);
		}
		sc.ScriptMessage("Unknown font '%s'.", sc.TokenText);
		found = SmallFont;
	}
	return found;
}

void CommandDrawString::ParseShadow(FScanner& sc)
{
	shadow = true;
	if (sc.CheckToken('('))
	{
		sc.MustGetToken(TK_IntConst);
		shadowX = sc.Number;
		sc.MustGetToken(',');
		sc.MustGetToken(TK_IntConst);
		shadowY = sc.Number;
		sc.MustGetToken(')');
	}
}

void CommandDrawString::ParseAlignment(FScanner& sc)
{
	sc.MustGetToken('(');
	sc.MustGetToken(TK_Identifier);
	if (sc.Compare("right"))
	{
		alignment = ALIGN_RIGHT;
	}
	else if (sc.Compare("left"))
	{
		alignment = ALIGN_LEFT;
	}
	else if (sc.Compare("center"))
	{
		alignment = ALIGN_CENTER;
	}
	else
	{
		sc.ScriptError("Unknown alignment '%s'.", sc.TokenText);
	}
	sc.MustGetToken(')');
}

void CommandDrawString::ParseStringKind(FScanner& sc)
{
	if (sc.CheckToken(TK_StringConst))
	{
		stringKind = CONSTANT;
		label = sc.TokenText;
		return;
	}
	sc.MustGetToken(TK_Identifier);
	const int kind = sc.MatchString(StringKinds);
	if (kind == -1)
	{
		sc.ScriptError("Unknown string '%s'.", sc.TokenText);
	}
	stringKind = kind;
	if (kind == GLOBALVAR || kind == GLOBALARRAY)
	{
		const bool parenthesized = sc.CheckToken('(');
		sc.MustGetToken(TK_IntConst);
		if (sc.Number < 0 || sc.Number >= NUM_GLOBALVARS)
		{
			sc.ScriptError("Global variable number out of range: %d", sc.Number);
		}
		valueArgument = sc.Number;
		if (parenthesized)
		{
			sc.MustGetToken(')');
		}
	}
}

void CommandDrawString::Parse(FScanner& sc, bool fullScreenOffsets)
{
	font = ParseFont(sc, false);
	sc.MustGetToken(',');
	if (!sc.CheckToken(TK_Null))
	{
		sc.MustGetToken(TK_Identifier);
	}
	translation = SBarInfo::GetTranslation(sc, sc.TokenText);
	sc.MustGetToken(',');
	ParseStringKind(sc);
	sc.MustGetToken(',');
	script->getCoordinates(sc, fullScreenOffsets, startX, y);
	if (sc.CheckToken(','))
	{
		sc.MustGetToken(TK_IntConst);
		spacing = sc.Number;
		if (sc.CheckToken(','))
		{
			do
			{
				sc.MustGetToken(TK_Identifier);
				if (sc.Compare("alignment"))
				{
					ParseAlignment(sc);
				}
				else if (sc.Compare("drawshadow"))
				{
					ParseShadow(sc);
				}
				else if (sc.Compare("linebreaks"))
				{
					breakLines = true;
					sc.MustGetToken('(');
					sc.MustGetToken(TK_IntConst);
					breakWidth = sc.Number;
					sc.MustGetToken(')');
				}
				else
				{
					sc.ScriptError("Unknown flag '%s'.", sc.TokenText);
				}
			} while (sc.CheckToken('|') || sc.CheckToken(','));
		}
	}
	sc.MustGetToken(';');
	if (stringKind == CONSTANT)
	{
		text = label;
	}
	RealignString();
}

void CommandDrawString::RealignString()
{
	x = startX;
	if (font == nullptr)
	{
		return;
	}
	int width;
	if (script->monospaceCharacter != 0)
	{
		width = (spacing + font->GetCharWidth(uint8_t(script->monospaceCharacter))) * int(text.Len());
	}
	else
	{
		width = spacing * int(text.Len()) + font->StringWidth(text.GetChars());
	}
	switch (alignment)
	{
	case ALIGN_RIGHT:
		x.Add(-width);
		break;
	case ALIGN_CENTER:
		x.Add(-(width / 2));
		break;
	default:
		break;
	}
}

int CommandDrawString::ACSValue() const
{
	if (stringKind == GLOBALVAR)
	{
		return ACSGlobal(valueArgument);
	}
	return ACSGlobalArray(valueArgument)[StatusBar != nullptr ? ST_ConsolePlayer() : 0];
}

void CommandDrawString::Tick(const SBarInfoMainBlock*, const DSBarInfo* statusBar, bool)
{
	const player_t* player = statusBar->CPlayer;
	const FString previous = text;
	switch (stringKind)
	{
	case LEVELNAME:
	case LEVELLUMP:
	case SKILLNAME:
		if (Level != nullptr && Level->lumpnum != cacheValue)
		{
			cacheValue = Level->lumpnum;
			if (stringKind == LEVELNAME)
			{
				text = Level->LevelName;
			}
			else if (stringKind == LEVELLUMP)
			{
				text = Level->MapName;
				text.ToUpper();
			}
			else
			{
				text = G_SkillName();
			}
		}
		break;
	case PLAYERCLASS:
		if (player != nullptr && player->CurrentPlayerClass != cacheValue)
		{
			cacheValue = player->CurrentPlayerClass;
			text = player->cls != nullptr ? GetPrintableDisplayName(player->cls) : FString();
		}
		break;
	case PLAYERNAME:
		text = player != nullptr ? player->userinfo.GetName() : "";
		break;
	case AMMO1TAG:
	case AMMO2TAG:
	case WEAPONTAG:
	case INVENTORYTAG:
	{
		AActor* item = nullptr;
		if (stringKind == AMMO1TAG)
		{
			item = statusBar->ammo1;
		}
		else if (stringKind == AMMO2TAG)
		{
			item = statusBar->ammo2;
		}
		else if (stringKind == WEAPONTAG)
		{
			item = player != nullptr ? player->ReadyWeapon : nullptr;
		}
		else
		{
			item = ActorField(PlayerActor(player), "InvSel");
		}
		if (item == nullptr)
		{
			text = "";
			cacheValue = -1;
		}
		else if (int64_t(reinterpret_cast<intptr_t>(item->GetClass())) != cacheValue)
		{
			cacheValue = int64_t(reinterpret_cast<intptr_t>(item->GetClass()));
			text = item->GetTag();
		}
		break;
	}
	case GLOBALVAR:
	case GLOBALARRAY:
	{
		const int value = ACSValue();
		if (value != cacheValue)
		{
			cacheValue = value;
			text = ACSText(value);
		}
		break;
	}
	case TIME:
	{
		const int tics = LevelTime();
		const int hours = tics / 126000;
		const int minutes = (tics / 35 - hours * 3600) / 60;
		const int seconds = tics / 35 - (tics / 2100) * 60;
		text.Format("%02d:%02d:%02d", hours, minutes, seconds);
		break;
	}
	case LOGTEXT:
		if (player != nullptr)
		{
			const char* log = player->LogText.GetChars();
			const char* found = log[0] == '$' ? LocalStrings.GetString(log + 1) : log;
			text = found != nullptr ? found : log;
		}
		break;
	default:
	{
		const char* found = label[0] == '$' ? LocalStrings.GetString(label.GetChars() + 1) : label.GetChars();
		text = found != nullptr ? found : label.GetChars();
		break;
	}
	}
	if (text.Compare(previous) != 0)
	{
		RealignString();
	}
}

void CommandDrawString::Reset()
{
	if (stringKind == SKILLNAME || stringKind == PLAYERCLASS)
	{
		cacheValue = -1;
	}
}

void CommandDrawString::Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar)
{
	if (font == nullptr || text.IsEmpty())
	{
		return;
	}
	if (!breakLines)
	{
		statusBar->DrawString(font, text.GetChars(), x, y, block->xOffset, block->yOffset, block->currentAlpha,
			block->fullScreenOffsets, translation, spacing, shadow, shadowX, shadowY);
		return;
	}
	const TArray<FBrokenLines> lines = V_BreakLines(font, breakWidth, text.GetChars());
	for (unsigned i = 0; i < lines.Size(); i++)
	{
		statusBar->DrawString(font, lines[i].Text.GetChars(), x, y.Plus(int(i) * (font->GetHeight() + 4)),
			block->xOffset, block->yOffset, block->currentAlpha, block->fullScreenOffsets, translation, spacing, shadow,
			shadowX, shadowY);
	}
}

// ---------------------------------------------------------------------------

void CommandDrawNumber::Parse(FScanner& sc, bool fullScreenOffsets)
{
	sc.MustGetToken(TK_IntConst);
	length = sc.Number;
	sc.MustGetToken(',');
	font = ParseFont(sc, false);
	sc.MustGetToken(',');
	if (!sc.CheckToken(TK_Null))
	{
		sc.MustGetToken(TK_Identifier);
	}
	normalTranslation = SBarInfo::GetTranslation(sc, sc.TokenText);
	sc.MustGetToken(',');
	if (sc.CheckToken('-') || sc.CheckToken(TK_IntConst))
	{
		numberKind = CONSTANTNUMBER;
		const bool negative = sc.TokenKind == '-';
		if (negative)
		{
			sc.MustGetToken(TK_IntConst);
		}
		valueArgument = negative ? -sc.Number : sc.Number;
	}
	else
	{
		if (!sc.CheckToken(TK_StringConst))
		{
			sc.MustGetToken(TK_Identifier);
		}
		// A class or variable argument, as an identifier or in parentheses.
		auto argument = [&sc] {
			if (sc.CheckToken('('))
			{
				if (!sc.CheckToken(TK_StringConst))
				{
					sc.MustGetToken(TK_Identifier);
				}
				FString name = sc.TokenText;
				sc.MustGetToken(')');
				return name;
			}
			sc.MustGetToken(TK_Identifier);
			return FString(sc.TokenText);
		};
		static const char* const words[] = {"health", "armor", "ammo1", "ammo2", "ammo", "ammo1capacity",
			"ammo2capacity", "ammocapacity", "frags", "inventory", "kills", "monsters", "items", "totalitems", "secrets",
			"totalsecrets", "armorclass", "globalvar", "globalarray", "poweruptime", "airtime", "selectedinventory",
			"accuracy", "stamina", "keys", "score", "savepercent", "intcvar", nullptr};
		const int kind = sc.TokenKind == TK_Identifier ? sc.MatchString(words) : -1;
		switch (kind)
		{
		case HEALTH:
		case ARMOR:
		case AMMO1:
		case AMMO2:
		case AMMO1CAPACITY:
		case AMMO2CAPACITY:
		case FRAGS:
		case KILLS:
		case MONSTERS:
		case ITEMS:
		case TOTALITEMS:
		case SECRETS:
		case TOTALSECRETS:
		case ARMORCLASS:
		case AIRTIME:
		case ACCURACY:
		case STAMINA:
		case KEYS:
		case SCORE:
		case SAVEPERCENT:
			numberKind = kind;
			break;
		case AMMO:
		case AMMOCAPACITY:
		{
			numberKind = kind;
			const FString name = argument();
			inventoryItem = ClassOf(sc, name.GetChars(), "Ammo", "'%s' is not a type of ammo.");
			break;
		}
		case POWERUPTIME:
		{
			numberKind = kind;
			const FString name = argument();
			inventoryItem = ClassOf(sc, name.GetChars(), "PowerupGiver", "'%s' is not a type of PowerupGiver.");
			break;
		}
		case GLOBALVARNUMBER:
		case GLOBALARRAYNUMBER:
		{
			numberKind = kind;
			const bool parenthesized = sc.CheckToken('(');
			sc.MustGetToken(TK_IntConst);
			if (sc.Number < 0 || sc.Number >= NUM_GLOBALVARS)
			{
				sc.ScriptError("Global variable number out of range: %d", sc.Number);
			}
			valueArgument = sc.Number;
			if (parenthesized)
			{
				sc.MustGetToken(')');
			}
			break;
		}
		case INTCVAR:
		{
			numberKind = INTCVAR;
			cvarName = argument();
			FBaseCVar* cvar = FindCVar(cvarName.GetChars(), nullptr);
			int unused = 0;
			if (cvar == nullptr)
			{
				sc.ScriptMessage("CVar '%s' does not exist", cvarName.GetChars());
			}
			else if (!CVarIntValue(cvar, unused))
			{
				sc.ScriptMessage("CVar '%s' is not an int or bool", cvarName.GetChars());
			}
			break;
		}
		default:
			numberKind = INVENTORY;
			inventoryItem = ClassOf(sc, sc.TokenText, "Inventory", "'%s' is not a type of inventory item.");
			break;
		}
	}
	sc.MustGetToken(',');
	while (sc.CheckToken(TK_Identifier))
	{
		if (sc.Compare("fillzeros"))
		{
			fillZeros = true;
		}
		else if (sc.Compare("whennotzero"))
		{
			whenNotZero = true;
		}
		else if (sc.Compare("dontcap"))
		{
			dontCap = true;
		}
		else if (sc.Compare("drawshadow"))
		{
			ParseShadow(sc);
		}
		else if (sc.Compare("interpolate"))
		{
			sc.MustGetToken('(');
			sc.MustGetToken(TK_IntConst);
			interpolationSpeed = sc.Number;
			sc.MustGetToken(')');
		}
		else if (sc.Compare("alignment"))
		{
			ParseAlignment(sc);
		}
		else if (sc.Compare("prefix"))
		{
			hasPrefix = true;
			sc.MustGetToken('(');
			ParseStringKind(sc);
			sc.MustGetToken(',');
			sc.MustGetToken(TK_StringConst);
			prefixPadding = sc.TokenText;
			sc.MustGetToken(')');
			if (stringKind == CONSTANT)
			{
				hasPrefix = false;
				prefixPadding = label + prefixPadding;
			}
		}
		else
		{
			sc.ScriptError("Unknown flag '%s'.", sc.TokenText);
		}
		if (!sc.CheckToken('|'))
		{
			sc.MustGetToken(',');
		}
	}
	script->getCoordinates(sc, fullScreenOffsets, startX, y);
	if (sc.CheckToken(','))
	{
		bool colours = true;
		if (sc.CheckToken(TK_IntConst))
		{
			spacing = sc.Number;
			colours = sc.CheckToken(',');
		}
		if (colours)
		{
			if (!sc.CheckToken(TK_Null))
			{
				sc.MustGetToken(TK_Identifier);
			}
			lowTranslation = SBarInfo::GetTranslation(sc, sc.TokenText);
			sc.MustGetToken(',');
			sc.MustGetToken(TK_IntConst);
			lowValue = sc.Number;
			if (sc.CheckToken(','))
			{
				if (!sc.CheckToken(TK_Null))
				{
					sc.MustGetToken(TK_Identifier);
				}
				highTranslation = SBarInfo::GetTranslation(sc, sc.TokenText);
				sc.MustGetToken(',');
				sc.MustGetToken(TK_IntConst);
				highValue = sc.Number;
			}
		}
	}
	sc.MustGetToken(';');
	if (numberKind == HEALTH && script->interpolateHealth)
	{
		interpolationSpeed = script->healthInterpolationSpeed;
	}
	else if (numberKind == ARMOR && script->interpolateArmor)
	{
		interpolationSpeed = script->armorInterpolationSpeed;
	}
	translation = normalTranslation;
	RealignString();
}

bool CommandDrawNumber::GetNumber(const DSBarInfo* statusBar, int& number) const
{
	const player_t* player = statusBar->CPlayer;
	AActor* pawn = PlayerActor(player);
	switch (numberKind)
	{
	case HEALTH:
		number = pawn != nullptr ? pawn->health : 0;
		if (script->lowerHealthCap && number < 0)
		{
			number = 0;
		}
		return true;
	case ARMOR:
		number = Amount(statusBar->armor);
		return true;
	case AMMO1:
	case AMMO1CAPACITY:
		if (statusBar->ammo1 == nullptr)
		{
			return false;
		}
		number = numberKind == AMMO1 ? statusBar->ammocount1 : MaxAmount(statusBar->ammo1);
		return true;
	case AMMO2:
	case AMMO2CAPACITY:
		if (statusBar->ammo2 == nullptr)
		{
			return false;
		}
		number = numberKind == AMMO2 ? statusBar->ammocount2 : MaxAmount(statusBar->ammo2);
		return true;
	case AMMO:
	case INVENTORY:
		number = Amount(FindItem(pawn, inventoryItem));
		return true;
	case AMMOCAPACITY:
	{
		AActor* item = FindItem(pawn, inventoryItem);
		number = item != nullptr ? MaxAmount(item) : MaxAmount(inventoryItem != nullptr ? GetDefaultByType(inventoryItem) : nullptr);
		return true;
	}
	case FRAGS:
		number = player != nullptr ? player->fragcount : 0;
		return true;
	case KILLS:
		number = Level != nullptr ? Level->killed_monsters : 0;
		return true;
	case MONSTERS:
		number = Level != nullptr ? Level->total_monsters : 0;
		return true;
	case ITEMS:
		number = Level != nullptr ? Level->found_items : 0;
		return true;
	case TOTALITEMS:
		number = Level != nullptr ? Level->total_items : 0;
		return true;
	case SECRETS:
		number = Level != nullptr ? Level->found_secrets : 0;
		return true;
	case TOTALSECRETS:
		number = Level != nullptr ? Level->total_secrets : 0;
		return true;
	case ARMORCLASS:
	case SAVEPERCENT:
	{
		double sum = 0;
		if (AActor* hexen = FindItem(pawn, PClass::FindClass("HexenArmor"), true))
		{
			for (int i = 0; i < 5; i++)
			{
				sum += DoubleField(hexen, "Slots", i);
			}
		}
		if (statusBar->armor != nullptr && Amount(statusBar->armor) > 0)
		{
			sum += DoubleField(statusBar->armor, "SavePercent") * 100;
		}
		number = numberKind == ARMORCLASS ? int(sum / 5) : int(sum);
		return true;
	}
	case GLOBALVARNUMBER:
		number = ACSGlobal(valueArgument);
		return true;
	case GLOBALARRAYNUMBER:
		number = ACSGlobalArray(valueArgument)[ST_ConsolePlayer()];
		return true;
	case POWERUPTIME:
	{
		int remaining = 0, maximum = 0;
		GetEffectTicsForItem(pawn, inventoryItem, remaining, maximum);
		number = remaining < 0 ? 0 : remaining / 35 + 1;
		return true;
	}
	case AIRTIME:
		if (pawn != nullptr && pawn->waterlevel > 2 && player != nullptr && Level != nullptr)
		{
			number = std::max(0, (player->air_finished - Level->maptime + 34) / 35);
		}
		else
		{
			number = Level != nullptr ? Level->airsupply / 35 : 0;
		}
		return true;
	case SELECTEDINVENTORY:
		number = Amount(ActorField(pawn, "InvSel"));
		return true;
	case ACCURACY:
		number = pawn != nullptr ? pawn->accuracy : 0;
		return true;
	case STAMINA:
		number = pawn != nullptr ? pawn->stamina : 0;
		return true;
	case SCORE:
		number = pawn != nullptr ? pawn->Score : 0;
		return true;
	case KEYS:
	{
		number = 0;
		PClass* key = PClass::FindClass("Key");
		for (AActor* item = pawn != nullptr ? pawn->Inv.Get() : nullptr; item != nullptr && key != nullptr;
			 item = item->Inv.Get())
		{
			number += item->GetClass()->IsDescendantOf(key) ? 1 : 0;
		}
		return true;
	}
	case INTCVAR:
	{
		const int playerNumber = player != nullptr ? PlayerSlotNumber(player) : -1;
		FBaseCVar* cvar =
			playerNumber >= 0 ? GetCVar(playerNumber, cvarName.GetChars()) : FindCVar(cvarName.GetChars(), nullptr);
		number = 0;
		CVarIntValue(cvar, number);
		return true;
	}
	default:
		number = valueArgument;
		return true;
	}
}

void CommandDrawNumber::Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged)
{
	FString prefix;
	if (hasPrefix)
	{
		cacheValue = -1;
		CommandDrawString::Tick(block, statusBar, hudChanged);
		prefix = text;
	}
	int number = 0;
	if (!GetNumber(statusBar, number))
	{
		text = "";
		return;
	}
	if (interpolationSpeed == 0 || (hudChanged && LevelTime() != 1))
	{
		drawValue = number;
	}
	else
	{
		drawValue = InterpolateStep(drawValue, number, interpolationSpeed);
	}
	if (whenNotZero && drawValue == 0)
	{
		text = "";
		return;
	}
	translation = normalTranslation;
	if (lowValue != -1 && drawValue <= lowValue)
	{
		translation = lowTranslation;
	}
	else if (highValue != -1 && drawValue >= highValue)
	{
		translation = highTranslation;
	}

	static constexpr int Powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
	int shown = drawValue;
	bool zeros = fillZeros;
	if (!dontCap)
	{
		const int maximum = length >= 1 && length <= 9 ? Powers[length] - 1 : INT_MAX;
		if (fillZeros && length != 1)
		{
			const int minimum = length >= 1 && length <= 9 ? -(Powers[length - 1] - 1) : INT_MIN;
			shown = std::clamp(shown, minimum, maximum);
		}
		else
		{
			shown = std::clamp(shown, -maximum, maximum);
		}
	}
	else if (length >= 1 && length <= 9)
	{
		const int digits = length > 1 && shown < 0 ? length - 1 : length;
		if (std::abs(int64_t(shown)) >= Powers[digits])
		{
			zeros = true;
		}
		shown %= Powers[digits];
	}
	if (zeros)
	{
		const int width = std::max(1, shown < 0 ? length - 1 : length);
		text.Format("%s%s%0*d", prefix.GetChars(), prefixPadding.GetChars(), std::min(width, 64), shown);
	}
	else
	{
		text.Format("%s%s%d", prefix.GetChars(), prefixPadding.GetChars(), shown);
	}
	RealignString();
}

void CommandDrawNumber::Reset()
{
	drawValue = 0;
}

// ---------------------------------------------------------------------------

namespace
{

// The selected item's icon (the image part) with its amount (the number
// part, kind SELECTEDINVENTORY).
class CommandDrawSelectedInventory : public CommandDrawImage, private CommandDrawNumber
{
public:
	explicit CommandDrawSelectedInventory(SBarInfo* script) : CommandDrawImage(script), CommandDrawNumber(script)
	{
		imageSource = SELECTEDINVENTORYICON;
		numberKind = SELECTEDINVENTORY;
		length = INT_MAX;
		normalTranslation = translation = CR_GOLD;
	}

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		while (true)
		{
			if (sc.CheckToken(TK_StringConst))
			{
				break;
			}
			sc.MustGetToken(TK_Identifier);
			if (sc.Compare("alternateonempty"))
			{
				alternateOnEmpty = true;
			}
			else if (sc.Compare("artiflash"))
			{
				artiflash = true;
			}
			else if (sc.Compare("alwaysshowcounter"))
			{
				alwaysShowCounter = true;
			}
			else if (sc.Compare("itemflash"))
			{
				itemflash = true;
			}
			else if (sc.Compare("center"))
			{
				offsetFlags = CommandDrawImage::CENTER;
			}
			else if (sc.Compare("centerbottom"))
			{
				offsetFlags = CommandDrawImage::CENTER_BOTTOM;
			}
			else if (sc.Compare("drawshadow"))
			{
				ParseShadow(sc);
			}
			else
			{
				break;
			}
			if (!sc.CheckToken('|'))
			{
				sc.MustGetToken(',');
			}
		}
		CommandDrawNumber::font = FindFont(sc.TokenText);
		if (CommandDrawNumber::font == nullptr)
		{
			sc.ScriptMessage("Unknown font '%s'.", sc.TokenText);
			CommandDrawNumber::font = SmallFont;
		}
		sc.MustGetToken(',');
		CommandDrawNumber::script->getCoordinates(sc, fullScreenOffsets, CommandDrawImage::x, CommandDrawImage::y);
		startX = CommandDrawImage::x.Plus(30);
		CommandDrawNumber::y = CommandDrawImage::y.Plus(24);
		if (sc.CheckToken(','))
		{
			CommandDrawNumber::script->getCoordinates(sc, fullScreenOffsets, startX, CommandDrawNumber::y);
			if (sc.CheckToken(','))
			{
				if (!sc.CheckToken(TK_Null))
				{
					sc.MustGetToken(TK_Identifier);
				}
				normalTranslation = translation = SBarInfo::GetTranslation(sc, sc.TokenText);
				if (sc.CheckToken(','))
				{
					sc.MustGetToken(TK_IntConst);
					spacing = sc.Number;
				}
			}
		}
		if (alternateOnEmpty)
		{
			SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
		}
		else
		{
			sc.MustGetToken(';');
		}
		RealignString();
	}

	void Reset() override
	{
		CommandDrawImage::Reset();
		CommandDrawNumber::Reset();
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		const bool empty = ActorField(PlayerActor(statusBar->CPlayer), "InvSel") == nullptr || NoInventoryBar();
		SetTruth(empty, block, statusBar);
		// The image part without its fallback rule.
		const int savedFlags = flags;
		flags &= ~FLAG_ALTERNATEONFAIL;
		CommandDrawImage::Tick(block, statusBar, hudChanged);
		flags = savedFlags;
		CommandDrawNumber::Tick(block, statusBar, hudChanged);
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		if (alternateOnEmpty)
		{
			SBarInfoCommandFlowControl::Draw(block, statusBar);
		}
		AActor* selected = ActorField(PlayerActor(statusBar->CPlayer), "InvSel");
		if (selected == nullptr || NoInventoryBar())
		{
			return;
		}
		const int flash = statusBar->wrapper->artiflashTick;
		if (artiflash && flash != 0)
		{
			FGameTexture* picture =
				flash >= 2 && flash <= 5 ? statusBar->Image(statusBar->invBarOffset + 10 - flash) : nullptr;
			statusBar->DrawGraphic(picture, CommandDrawImage::x, CommandDrawImage::y, block->xOffset, block->yOffset,
				block->fullScreenOffsets, translatable, block->currentAlpha, false, offsetFlags);
		}
		else
		{
			if (itemflash && statusBar->wrapper->itemflashFade != 0)
			{
				statusBar->DrawGraphic(statusBar->Image(statusBar->invBarOffset + DSBarInfo::imgCURSOR),
					CommandDrawImage::x.Plus(-4), CommandDrawImage::y.Plus(2), block->xOffset, block->yOffset,
					block->fullScreenOffsets, translatable, statusBar->wrapper->itemflashFade * block->currentAlpha,
					false, offsetFlags);
			}
			DrawImage(block, statusBar);
		}
		if (alwaysShowCounter || Amount(selected) != 1)
		{
			CommandDrawString::Draw(block, statusBar);
		}
	}

	bool alternateOnEmpty = false;
	bool artiflash = false;
	bool alwaysShowCounter = false;
	bool itemflash = false;
};

}

SBarInfoCommand* NewCommandDrawString(SBarInfo* script) { return new CommandDrawString(script); }
SBarInfoCommand* NewCommandDrawNumber(SBarInfo* script) { return new CommandDrawNumber(script); }
SBarInfoCommand* NewCommandDrawSelectedInventory(SBarInfo* script)
{
	return static_cast<CommandDrawImage*>(new CommandDrawSelectedInventory(script));
}
