// The compound commands of SBARINFO: drawinventorybar, drawkeybar, drawbar
// and drawgem.

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "hud/sbarinfo/commands.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/player.h"
#include "utility/random.h"
#include "utility/scanner.h"

using namespace sbarinfo;

namespace
{

// Inventory.NextInv and Inventory.PrevInv, found once by name.
AActor* CallInventoryStep(AActor* item, bool next)
{
	static VMFunction* nextInv = nullptr;
	static VMFunction* prevInv = nullptr;
	VMFunction*& function = next ? nextInv : prevInv;
	if (function == nullptr)
	{
		PClass::FindFunction(&function, FName("Inventory"), FName(next ? "NextInv" : "PrevInv"));
	}
	if (function == nullptr || item == nullptr)
	{
		return nullptr;
	}
	VMValue self(static_cast<DObject*>(item));
	void* result = nullptr;
	VMReturn ret(&result);
	VMCall(function, &self, 1, &ret, 1);
	return static_cast<AActor*>(result);
}

// A flag loop: each word is handed to accept, which says whether it knew
// it; the words are separated by "|" or ",".
template<class Accept>
void ParseFlags(FScanner& sc, const char* unknownMessage, Accept accept)
{
	while (sc.CheckToken(TK_Identifier))
	{
		if (!accept())
		{
			sc.ScriptError(unknownMessage, sc.TokenText);
		}
		if (!sc.CheckToken('|'))
		{
			sc.MustGetToken(',');
		}
	}
}

// ---------------------------------------------------------------------------

class CommandDrawInventoryBar : public SBarInfoCommand
{
public:
	enum Style
	{
		STYLE_Doom,
		STYLE_Heretic,
		STYLE_Hexen,
		STYLE_HexenStrict,
		STYLE_Strife,
	};

	using SBarInfoCommand::SBarInfoCommand;
	~CommandDrawInventoryBar() override
	{
		for (CommandDrawNumber* counter : counters)
		{
			delete counter;
		}
	}

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		static const char* const styles[] = {"doom", "heretic", "hexen", "hexenstrict", "strife", nullptr};
		sc.MustGetToken(TK_Identifier);
		style = sc.MatchString(styles);
		if (style == -1)
		{
			sc.ScriptError("Unknown style '%s'.", sc.TokenText);
		}
		sc.MustGetToken(',');
		ParseFlags(sc, "Unknown flag '%s'.", [&] {
			if (sc.Compare("alwaysshow"))
			{
				alwaysShow = true;
			}
			else if (sc.Compare("drawshadow"))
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
			else if (sc.Compare("noartibox"))
			{
				noArtibox = true;
			}
			else if (sc.Compare("noarrows"))
			{
				noArrows = true;
			}
			else if (sc.Compare("alwaysshowcounter"))
			{
				alwaysShowCounter = true;
			}
			else if (sc.Compare("translucent"))
			{
				translucent = true;
			}
			else if (sc.Compare("vertical"))
			{
				vertical = true;
			}
			else
			{
				return false;
			}
			return true;
		});
		sc.MustGetToken(TK_IntConst);
		size = sc.Number;
		sc.MustGetToken(',');
		if (!sc.CheckToken(TK_Identifier))
		{
			sc.MustGetToken(TK_StringConst);
		}
		font = FindFont(sc.TokenText);
		if (font == nullptr)
		{
			sc.ScriptError("Unknown font '%s'.", sc.TokenText);
		}
		sc.MustGetToken(',');
		script->getCoordinates(sc, fullScreenOffsets, x, y);
		counterX = x.Plus(26);
		counterY = y.Plus(22);
		if (sc.CheckToken(','))
		{
			script->getCoordinates(sc, fullScreenOffsets, counterX, counterY);
			if (sc.CheckToken(','))
			{
				if (!sc.CheckToken(TK_Null))
				{
					sc.MustGetToken(TK_Identifier);
				}
				counterTranslation = SBarInfo::GetTranslation(sc, sc.TokenText);
				if (sc.CheckToken(','))
				{
					sc.MustGetToken(TK_IntConst);
					counterSpacing = sc.Number;
				}
			}
		}
		sc.MustGetToken(';');
	}

	int SlotSize(const DSBarInfo* statusBar) const
	{
		FGameTexture* slot = statusBar->Image(statusBar->invBarOffset +
			(style == STYLE_Strife ? DSBarInfo::imgCURSOR : DSBarInfo::imgARTIBOX));
		if (slot == nullptr)
		{
			return 32;
		}
		const int extent = int(vertical ? slot->GetDisplayHeight() : slot->GetDisplayWidth());
		return style == STYLE_Strife ? extent - 1 : extent + 1;
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		if (counters.empty() && size > 0)
		{
			const int spacingOfSlots = SlotSize(statusBar);
			for (int i = 0; i < size && i < 256; i++)
			{
				auto* counter = static_cast<CommandDrawNumber*>(NewCommandDrawNumber(script));
				counter->font = font;
				counter->normalTranslation = counter->translation = counterTranslation;
				counter->spacing = counterSpacing;
				counter->length = INT_MAX;
				counter->whenNotZero = !alwaysShowCounter;
				counter->shadow = shadow;
				counter->shadowX = shadowX;
				counter->shadowY = shadowY;
				counter->alignment = CommandDrawString::ALIGN_RIGHT;
				counter->numberKind = CommandDrawNumber::CONSTANTNUMBER;
				counter->startX = vertical ? counterX : counterX.Plus(i * spacingOfSlots);
				counter->y = vertical ? counterY.Plus(i * spacingOfSlots) : counterY;
				counter->RealignString();
				counters.push_back(counter);
			}
		}
		for (CommandDrawNumber* counter : counters)
		{
			counter->Tick(block, statusBar, hudChanged);
		}
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		const int slotSize = SlotSize(statusBar);
		const double boxAlpha = translucent ? block->currentAlpha * 0.59375 : block->currentAlpha;
		AActor* pawn = PlayerActor(statusBar->CPlayer);
		if (pawn == nullptr)
		{
			return;
		}
		// The script's ValidateInvFirst moves the pawn's first shown item so
		// that the selection is among the slots.
		statusBar->wrapper->ValidateInvFirst(size);
		AActor* item = ActorField(pawn, "InvFirst");
		auto image = [&](int which) { return statusBar->Image(statusBar->invBarOffset + which); };
		auto draw = [&](FGameTexture* picture, int along, int dx, int dy, double alpha, bool dim = false) {
			const SBarInfoCoordinate drawX = vertical ? x.Plus(dx) : x.Plus(along + dx);
			const SBarInfoCoordinate drawY = vertical ? y.Plus(along + dy) : y.Plus(dy);
			statusBar->DrawGraphic(picture, drawX, drawY, block->xOffset, block->yOffset, block->fullScreenOffsets,
				false, alpha, dim);
		};
		if (item == nullptr && !alwaysShow)
		{
			return;
		}
		AActor* selected = ActorField(pawn, "InvSel");
		int slot = 0;
		bool moreFollow = false;
		for (; item != nullptr && slot < size; slot++)
		{
			const int along = slot * slotSize;
			if (!noArtibox)
			{
				draw(image(DSBarInfo::imgARTIBOX), along, 0, 0, boxAlpha);
			}
			FGameTexture* icon = TexMan.GetTranslatedGameTexture(FTextureID(IntField(item, "Icon", -1)));
			const bool dimmed = Amount(item) < 1;
			if (style != STYLE_Strife)
			{
				const int shift = style == STYLE_HexenStrict ? -1 : 0;
				draw(icon, along, style == STYLE_HexenStrict ? -2 : 0, shift, block->currentAlpha, dimmed);
			}
			if (item == selected)
			{
				switch (style)
				{
				case STYLE_Doom:
					draw(image(DSBarInfo::imgSELECTBOX), along, 0, 0, block->currentAlpha);
					break;
				case STYLE_Heretic:
					draw(image(DSBarInfo::imgSELECTBOX), along, 0, 29, block->currentAlpha);
					break;
				case STYLE_Hexen:
					draw(image(DSBarInfo::imgSELECTBOX), along, 0, -1, block->currentAlpha);
					break;
				case STYLE_HexenStrict:
					draw(image(DSBarInfo::imgSELECTBOX), along, -1, -1, block->currentAlpha);
					break;
				default:
					draw(image(DSBarInfo::imgCURSOR), along, -6, -2, block->currentAlpha);
					break;
				}
			}
			if (style == STYLE_Strife)
			{
				draw(icon, along, 0, 0, block->currentAlpha, dimmed);
			}
			if (!counters.empty() && (alwaysShowCounter || Amount(item) != 1) && unsigned(slot) < counters.size())
			{
				counters[unsigned(slot)]->valueArgument = Amount(item);
				counters[unsigned(slot)]->Draw(block, statusBar);
			}
			AActor* next = CallInventoryStep(item, true);
			if (slot + 1 == size)
			{
				moreFollow = next != nullptr;
			}
			item = next;
		}
		for (; slot < size && !noArtibox; slot++)
		{
			draw(image(DSBarInfo::imgARTIBOX), slot * slotSize, 0, 0, boxAlpha);
		}
		if (noArrows)
		{
			return;
		}
		const int across = style == STYLE_HexenStrict ? -1 : 0;
		AActor* first = ActorField(pawn, "InvFirst");
		if (first != nullptr && CallInventoryStep(first, false) != nullptr)
		{
			const int left = style == STYLE_Strife ? 14 : style == STYLE_HexenStrict ? -10 : -12;
			draw(image(DSBarInfo::imgINVLFGEM1), left, vertical ? across : 0, vertical ? 0 : across,
				block->currentAlpha);
		}
		if (moreFollow)
		{
			const int right = style == STYLE_HexenStrict ? size * 31 : style == STYLE_Strife ? size * 35 - 4 : size * 31 + 2;
			draw(image(DSBarInfo::imgINVRTGEM1), right, vertical ? across : 0, vertical ? 0 : across,
				block->currentAlpha);
		}
	}

	int32_t style = STYLE_Doom;
	int32_t size = 7;
	bool alwaysShow = false;
	bool noArtibox = false;
	bool noArrows = false;
	bool alwaysShowCounter = false;
	bool translucent = false;
	bool vertical = false;
	bool shadow = false;
	int32_t shadowX = 2;
	int32_t shadowY = 2;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
	std::vector<CommandDrawNumber*> counters;
	FFont* font = nullptr;
	SBarInfoCoordinate counterX;
	SBarInfoCoordinate counterY;
	int32_t counterTranslation = CR_GOLD;
	int32_t counterSpacing = 0;
};

// ---------------------------------------------------------------------------

class CommandDrawKeyBar : public SBarInfoCommand
{
public:
	using SBarInfoCommand::SBarInfoCommand;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		sc.MustGetToken(TK_IntConst);
		number = sc.Number;
		sc.MustGetToken(',');
		sc.MustGetToken(TK_Identifier);
		if (sc.Compare("vertical"))
		{
			vertical = true;
		}
		else if (!sc.Compare("horizontal"))
		{
			sc.ScriptError("Unknown direction '%s'.", sc.TokenText);
		}
		sc.MustGetToken(',');
		// The scanner reads "auto" as a keyword of its own, so the flags end
		// at the icon size whether it is a number or "auto".
		while (sc.CheckToken(TK_Identifier))
		{
			if (sc.Compare("reverserows"))
			{
				reverseRows = true;
			}
			else if (sc.Compare("reverse"))
			{
				reverse = true;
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
		if (sc.CheckToken(TK_Auto))
		{
			iconSize = -1;
		}
		else
		{
			sc.MustGetToken(TK_IntConst);
			iconSize = sc.Number;
		}
		sc.MustGetToken(',');
		script->getCoordinates(sc, fullScreenOffsets, x, y);
		if (sc.CheckToken(','))
		{
			sc.MustGetToken(TK_IntConst);
			keyOffset = sc.Number;
			if (sc.CheckToken(','))
			{
				sc.MustGetToken(TK_IntConst);
				rowSize = sc.Number;
				sc.MustGetToken(',');
				if (sc.CheckToken(TK_Auto))
				{
					rowIconSize = -1;
				}
				else
				{
					sc.MustGetToken(TK_IntConst);
					rowIconSize = sc.Number;
				}
			}
		}
		sc.MustGetToken(';');
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		AActor* pawn = PlayerActor(statusBar->CPlayer);
		if (pawn == nullptr || pawn->Inv.Get() == nullptr || number + keyOffset == 0)
		{
			return;
		}
		PClass* keyClass = PClass::FindClass("Key");
		int slot = 0;
		int row = 0;
		int keyNumber = 0;
		for (AActor* item = pawn->Inv.Get(); item != nullptr && keyNumber < number + keyOffset && keyClass != nullptr;
			 item = item->Inv.Get())
		{
			const int icon = IntField(item, "Icon", -1);
			if (icon < 1 || !item->GetClass()->IsDescendantOf(keyClass))
			{
				continue;
			}
			const int k = keyNumber++;
			if (k < keyOffset)
			{
				continue;
			}
			FGameTexture* picture = TexMan.GetTranslatedGameTexture(FTextureID(icon));
			const SBarInfoCoordinate drawX = vertical ? x.Plus(row) : x.Plus(slot);
			const SBarInfoCoordinate drawY = vertical ? y.Plus(slot) : y.Plus(row);
			statusBar->DrawGraphic(picture, drawX, drawY, block->xOffset, block->yOffset, block->fullScreenOffsets, false,
				block->currentAlpha);
			const int along = picture == nullptr ? 0 : int(vertical ? picture->GetDisplayHeight() : picture->GetDisplayWidth());
			const int across = picture == nullptr ? 0 : int(vertical ? picture->GetDisplayWidth() : picture->GetDisplayHeight());
			const int step = iconSize != -1 ? iconSize : along + 2;
			slot += reverse ? -step : step;
			if (rowSize != 0 && k % rowSize == rowSize - 1)
			{
				slot = 0;
				const int rowStep = rowIconSize != -1 ? rowIconSize : across + 2;
				row += reverseRows ? -rowStep : rowStep;
			}
		}
	}

	int32_t number = 3;
	bool vertical = false;
	bool reverse = false;
	bool reverseRows = false;
	int32_t iconSize = -1;
	int32_t rowIconSize = -1;
	int32_t keyOffset = 0;
	int32_t rowSize = 0;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
};

// ---------------------------------------------------------------------------

class CommandDrawBar : public SBarInfoCommand
{
public:
	enum BarKind
	{
		HEALTH,
		ARMOR,
		AMMO1,
		AMMO2,
		AMMO,
		FRAGS,
		KILLS,
		ITEMS,
		SECRETS,
		POWERUPTIME,
		AIRTIME,
		SAVEPERCENT,
		INVENTORY,
	};

	using SBarInfoCommand::SBarInfoCommand;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		sc.MustGetToken(TK_StringConst);
		foreground = script->newImage(sc.TokenText);
		sc.MustGetToken(',');
		sc.MustGetToken(TK_StringConst);
		background = script->newImage(sc.TokenText);
		sc.MustGetToken(',');
		sc.MustGetToken(TK_Identifier);
		static const char* const kinds[] = {"health", "armor", "ammo1", "ammo2", "ammo", "frags", "kills", "items",
			"secrets", "poweruptime", "airtime", "savepercent", nullptr};
		const int kind = sc.MatchString(kinds);
		auto classArgument = [&](const char* base, const char* message) {
			if (sc.CheckToken('('))
			{
				if (!sc.CheckToken(TK_StringConst))
				{
					sc.MustGetToken(TK_Identifier);
				}
				PClass* cls = ClassOf(sc, sc.TokenText, base, message);
				sc.MustGetToken(')');
				return cls;
			}
			sc.MustGetToken(TK_Identifier);
			return ClassOf(sc, sc.TokenText, base, message);
		};
		switch (kind)
		{
		case HEALTH:
		case ARMOR:
			barKind = kind;
			if (sc.CheckToken('('))
			{
				if (sc.CheckToken(TK_IntConst))
				{
					useMaximumConstant = true;
					maximumConstant = sc.Number;
				}
				else
				{
					if (!sc.CheckToken(TK_StringConst))
					{
						sc.MustGetToken(TK_Identifier);
					}
					maximumClass = ClassOf(sc, sc.TokenText, "Inventory", "'%s' is not a type of inventory item.");
				}
				sc.MustGetToken(')');
			}
			else if (sc.CheckToken(TK_Identifier) || sc.CheckToken(TK_StringConst))
			{
				maximumClass = ClassOf(sc, sc.TokenText, "Inventory", "'%s' is not a type of inventory item.");
			}
			if ((kind == HEALTH && script->interpolateHealth) || (kind == ARMOR && script->interpolateArmor))
			{
				interpolationSpeed = kind == HEALTH ? script->healthInterpolationSpeed : script->armorInterpolationSpeed;
			}
			break;
		case AMMO:
			barKind = AMMO;
			maximumClass = classArgument("Ammo", "'%s' is not a type of ammo.");
			break;
		case POWERUPTIME:
			barKind = POWERUPTIME;
			maximumClass = classArgument("PowerupGiver", "'%s' is not a type of PowerupGiver.");
			break;
		case -1:
			barKind = INVENTORY;
			maximumClass = ClassOf(sc, sc.TokenText, "Inventory", "'%s' is not a type of inventory item.");
			break;
		default:
			barKind = kind;
			break;
		}
		sc.MustGetToken(',');
		sc.MustGetToken(TK_Identifier);
		if (sc.Compare("horizontal"))
		{
			horizontal = true;
		}
		else if (!sc.Compare("vertical"))
		{
			sc.ScriptError("Unknown direction '%s'.", sc.TokenText);
		}
		sc.MustGetToken(',');
		ParseFlags(sc, "Unkown flag '%s'.", [&] {
			if (sc.Compare("reverse"))
			{
				reverse = true;
			}
			else if (sc.Compare("interpolate"))
			{
				sc.MustGetToken('(');
				sc.MustGetToken(TK_IntConst);
				interpolationSpeed = sc.Number;
				sc.MustGetToken(')');
			}
			else
			{
				return false;
			}
			return true;
		});
		script->getCoordinates(sc, fullScreenOffsets, x, y);
		if (sc.CheckToken(','))
		{
			sc.MustGetToken(TK_IntConst);
			border = sc.Number;
			if (border != 0)
			{
				reverse = !reverse;
			}
		}
		sc.MustGetToken(';');
	}

	void Reset() override
	{
		drawValue = 0;
	}

	void Tick(const SBarInfoMainBlock*, const DSBarInfo* statusBar, bool hudChanged) override
	{
		double value = 0;
		double maximum = 0;
		const player_t* player = statusBar->CPlayer;
		AActor* pawn = PlayerActor(player);
		switch (barKind)
		{
		case HEALTH:
			value = pawn != nullptr ? std::max(pawn->health, 0) : 0;
			maximum = useMaximumConstant ? maximumConstant
				: maximumClass != nullptr  ? Amount(FindItem(pawn, maximumClass))
				: pawn != nullptr          ? pawn->GetMaxHealth(true)
										   : 0;
			break;
		case ARMOR:
			value = Amount(statusBar->armor);
			maximum = useMaximumConstant ? maximumConstant
				: maximumClass != nullptr  ? Amount(FindItem(pawn, maximumClass))
										   : 100;
			break;
		case AMMO1:
		case AMMO2:
		{
			AActor* ammo = barKind == AMMO1 ? statusBar->ammo1 : statusBar->ammo2;
			value = barKind == AMMO1 ? statusBar->ammocount1 : statusBar->ammocount2;
			maximum = ammo != nullptr ? MaxAmount(ammo) : 1;
			break;
		}
		case AMMO:
		case INVENTORY:
		{
			AActor* item = FindItem(pawn, maximumClass);
			value = item != nullptr ? Amount(item) : 0;
			maximum = item != nullptr ? MaxAmount(item) : 0;
			break;
		}
		case FRAGS:
		{
			value = player != nullptr ? player->fragcount : 0;
			FBaseCVar* limit = FindCVar("fraglimit", nullptr);
			int fragLimit = 0;
			CVarIntValue(limit, fragLimit);
			maximum = fragLimit;
			break;
		}
		case KILLS:
			value = Level != nullptr ? Level->killed_monsters : 0;
			maximum = Level != nullptr ? Level->total_monsters : 0;
			break;
		case ITEMS:
			value = Level != nullptr ? Level->found_items : 0;
			maximum = Level != nullptr ? Level->total_items : 0;
			break;
		case SECRETS:
			value = Level != nullptr ? Level->found_secrets : 0;
			maximum = Level != nullptr ? Level->total_secrets : 0;
			break;
		case POWERUPTIME:
		{
			int remaining = 0, most = 0;
			GetEffectTicsForItem(pawn, maximumClass, remaining, most);
			value = remaining + 1;
			maximum = most + 1;
			break;
		}
		case AIRTIME:
			value = player != nullptr && Level != nullptr ? std::max(0, player->air_finished - Level->maptime) : 0;
			maximum = Level != nullptr ? Level->airsupply : 0;
			break;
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
			if (statusBar->armor != nullptr)
			{
				sum += DoubleField(statusBar->armor, "SavePercent") * 100;
			}
			value = int(sum);
			maximum = 100;
			break;
		}
		default:
			break;
		}
		double fraction = maximum != 0 && value > 0 ? std::min(value / maximum, 1.0) : 0;
		if (interpolationSpeed != 0 && (!hudChanged || LevelTime() == 1))
		{
			FGameTexture* front = statusBar->Image(foreground);
			if (pixel == -1 && front != nullptr)
			{
				pixel = std::max(1. / front->GetDisplayWidth(), 1. / 65536);
			}
			if (std::fabs(fraction - drawValue) >= pixel)
			{
				const double gap = std::fabs(fraction - drawValue);
				const double step = std::max(1. / 65536, std::min(interpolationSpeed / 100., gap / 4));
				fraction = fraction > drawValue ? drawValue + step : drawValue - step;
			}
		}
		drawValue = fraction;
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		FGameTexture* front = statusBar->Image(foreground);
		if (front == nullptr)
		{
			return;
		}
		FGameTexture* back = statusBar->Image(background);
		const bool backFits = back != nullptr && back->GetDisplayWidth() == front->GetDisplayWidth() &&
			back->GetDisplayHeight() == front->GetDisplayHeight();
		double value = drawValue;
		auto drawWhole = [&](FGameTexture* picture, bool clear) {
			statusBar->DrawGraphic(picture, x, y, block->xOffset, block->yOffset, block->fullScreenOffsets, false,
				block->currentAlpha, false, 0, false, -1, -1, 0, 0, 0, 0, clear);
		};
		if (border != 0)
		{
			value = 1 - value;
			drawWhole(front, false);
		}
		else if (backFits)
		{
			drawWhole(back, false);
		}
		else
		{
			drawWhole(front, true);
		}
		const float length = (horizontal ? front->GetDisplayWidth() : front->GetDisplayHeight()) - 2 * border;
		const float cut = length - float(value) * length;
		double clip[4] = {0, 0, 0, 0};
		// left, top, right, bottom insets
		if (horizontal)
		{
			clip[reverse ? 0 : 2] = cut;
		}
		else
		{
			clip[reverse ? 3 : 1] = cut;
		}
		FGameTexture* picture = front;
		bool clear = false;
		if (border != 0)
		{
			for (double& inset : clip)
			{
				inset += border;
			}
			picture = backFits ? back : front;
			clear = !backFits;
		}
		statusBar->DrawGraphic(picture, x, y, block->xOffset, block->yOffset, block->fullScreenOffsets, false,
			block->currentAlpha, false, 0, false, -1, -1, clip[0], clip[1], clip[2], clip[3], clear);
	}

	int32_t border = 0;
	bool horizontal = false;
	bool reverse = false;
	int32_t foreground = -1;
	int32_t background = -1;
	int32_t barKind = HEALTH;
	bool useMaximumConstant = false;
	int32_t maximumConstant = 0;
	PClass* maximumClass = nullptr;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
	int32_t interpolationSpeed = 0;
	double drawValue = 0;
	double pixel = -1;
};

// ---------------------------------------------------------------------------

class CommandDrawGem : public SBarInfoCommand
{
public:
	using SBarInfoCommand::SBarInfoCommand;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		ParseFlags(sc, "Unknown drawgem flag '%s'.", [&] {
			if (sc.Compare("wiggle"))
			{
				wiggle = true;
			}
			else if (sc.Compare("translatable"))
			{
				translatable = true;
			}
			else if (sc.Compare("armor"))
			{
				armor = true;
			}
			else if (sc.Compare("interpolate"))
			{
				sc.MustGetToken('(');
				sc.MustGetToken(TK_IntConst);
				interpolationSpeed = sc.Number;
				sc.MustGetToken(')');
			}
			else if (sc.Compare("reverse"))
			{
				reverse = true;
			}
			else
			{
				return false;
			}
			return true;
		});
		sc.MustGetToken(TK_StringConst);
		chain = script->newImage(sc.TokenText);
		sc.MustGetToken(',');
		sc.MustGetToken(TK_StringConst);
		gem = script->newImage(sc.TokenText);
		sc.MustGetToken(',');
		leftPadding = SBarInfo::getSignedInteger(sc);
		sc.MustGetToken(',');
		rightPadding = SBarInfo::getSignedInteger(sc);
		sc.MustGetToken(',');
		const int size = SBarInfo::getSignedInteger(sc);
		if (size < 0)
		{
			sc.ScriptError("Chain size must be a positive number.");
		}
		chainSize = size + 1;
		sc.MustGetToken(',');
		script->getCoordinates(sc, fullScreenOffsets, x, y);
		sc.MustGetToken(';');
		if ((!armor && script->interpolateHealth) || (armor && script->interpolateArmor))
		{
			interpolationSpeed = armor ? script->armorInterpolationSpeed : script->healthInterpolationSpeed;
		}
	}

	void Reset() override
	{
		drawValue = 0;
	}

	void Tick(const SBarInfoMainBlock*, const DSBarInfo* statusBar, bool hudChanged) override
	{
		AActor* pawn = PlayerActor(statusBar->CPlayer);
		const int value = armor ? Amount(statusBar->armor) : pawn != nullptr ? pawn->health : 0;
		const int maximum = armor ? 100 : pawn != nullptr ? pawn->GetMaxHealth(true) : 0;
		int percent = value < 1 || maximum == 0 ? 0 : int(std::min<int64_t>(int64_t(value) * 100 / maximum, 100));
		if (reverse)
		{
			percent = 100 - percent;
		}
		goalValue = percent;
		if (interpolationSpeed == 0 || (hudChanged && LevelTime() != 1))
		{
			drawValue = goalValue;
		}
		else
		{
			drawValue = InterpolateStep(drawValue, goalValue, interpolationSpeed);
		}
		if (wiggle && (LevelTime() & 1) != 0)
		{
			chainWiggle = random() & 1;
		}
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		FGameTexture* chainPicture = statusBar->Image(chain);
		if (chainPicture == nullptr)
		{
			return;
		}
		const int dy = wiggle && drawValue != goalValue ? chainWiggle : 0;
		const int pos = int((chainPicture->GetDisplayWidth() - leftPadding - rightPadding) / 100 * drawValue);
		statusBar->DrawGraphic(chainPicture, x.Plus(pos % chainSize), y.Plus(dy), block->xOffset, block->yOffset,
			block->fullScreenOffsets, false, block->currentAlpha);
		if (FGameTexture* gemPicture = statusBar->Image(gem))
		{
			statusBar->DrawGraphic(gemPicture, x.Plus(leftPadding + pos), y.Plus(dy), block->xOffset, block->yOffset,
				block->fullScreenOffsets, translatable, block->currentAlpha);
		}
	}

	bool wiggle = false;
	bool translatable = false;
	bool armor = false;
	bool reverse = false;
	int32_t chain = -1;
	int32_t gem = -1;
	int32_t leftPadding = 0;
	int32_t rightPadding = 0;
	int32_t chainSize = 1;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
	int32_t interpolationSpeed = 0;
	int32_t drawValue = 0;
	int32_t goalValue = 0;
	int32_t chainWiggle = 0;
	FRandom random;
};

}

SBarInfoCommand* NewCommandDrawInventoryBar(SBarInfo* script) { return new CommandDrawInventoryBar(script); }
SBarInfoCommand* NewCommandDrawKeyBar(SBarInfo* script) { return new CommandDrawKeyBar(script); }
SBarInfoCommand* NewCommandDrawBar(SBarInfo* script) { return new CommandDrawBar(script); }
SBarInfoCommand* NewCommandDrawGem(SBarInfo* script) { return new CommandDrawGem(script); }
