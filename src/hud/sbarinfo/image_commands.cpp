// The image commands of SBARINFO: drawimage, drawswitchableimage,
// drawmugshot and drawshader.

#include <algorithm>
#include <cmath>

#include "hud/sbarinfo/commands.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "world/player.h"
#include "textures/textures.h"
#include "utility/scanner.h"

using namespace sbarinfo;

namespace
{

FGameTexture* AnimatedTexture(int id)
{
	if (id < 1 || id >= TexMan.NumTextures())
	{
		return nullptr;
	}
	return TexMan.GetTranslatedGameTexture(FTextureID(id));
}

// Reads the flag words of drawimage into flags; a box allows forcescale.
void ParseImageFlags(FScanner& sc, int32_t& flags)
{
	while (true)
	{
		if (sc.Compare("skipicon"))
		{
			flags |= SDF_SkipIcon;
		}
		else if (sc.Compare("skipalticon"))
		{
			flags |= SDF_SkipAltIcon;
		}
		else if (sc.Compare("skipspawn"))
		{
			flags |= SDF_SkipSpawnState;
		}
		else if (sc.Compare("skipready"))
		{
			flags |= SDF_SkipReadyState;
		}
		else if (sc.Compare("alticonfirst"))
		{
			flags |= SDF_AltIconFirst;
		}
		else if (sc.Compare("forcescale"))
		{
			if ((flags & CommandDrawImage::FLAG_BOX) != 0)
			{
				flags |= SDF_ForceScale;
			}
		}
		else if (sc.Compare("alternateonfail"))
		{
			flags |= CommandDrawImage::FLAG_ALTERNATEONFAIL;
		}
		else
		{
			sc.ScriptError("Unknown flag '%s'.", sc.TokenText);
		}
		if (!sc.CheckToken('|') && !sc.CheckToken(','))
		{
			return;
		}
		sc.MustGetToken(TK_Identifier);
	}
}

// Compares by the operator a drawswitchableimage condition was given.
bool Compare(int value, int comparator, int against)
{
	switch (comparator)
	{
	case 0: return value == against;
	case 1: return value < against;
	case 2: return value > against;
	case 3: return value <= against;
	case 4: return value >= against;
	default: return value != against;
	}
}

}

// ---------------------------------------------------------------------------

void CommandDrawImage::ParseImage(FScanner& sc, bool fullScreenOffsets)
{
	if (sc.CheckToken(TK_Identifier) && sc.Compare("translatable"))
	{
		translatable = true;
	}
	else if (sc.TokenKind == TK_Identifier)
	{
		sc.UnGet();
	}
	if (sc.CheckToken(TK_Identifier))
	{
		if (sc.Compare("playericon"))
		{
			imageSource = PLAYERICON;
		}
		else if (sc.Compare("ammoicon1"))
		{
			imageSource = AMMO1;
		}
		else if (sc.Compare("ammoicon2"))
		{
			imageSource = AMMO2;
		}
		else if (sc.Compare("armoricon"))
		{
			imageSource = ARMOR;
		}
		else if (sc.Compare("weaponicon"))
		{
			imageSource = WEAPONICON;
		}
		else if (sc.Compare("sigil"))
		{
			imageSource = SIGIL;
		}
		else if (sc.Compare("hexenarmor"))
		{
			const bool parenthesized = sc.CheckToken('(');
			sc.MustGetToken(TK_Identifier);
			if (sc.Compare("armor"))
			{
				imageSource = HEXENARMOR_ARMOR;
			}
			else if (sc.Compare("shield"))
			{
				imageSource = HEXENARMOR_SHIELD;
			}
			else if (sc.Compare("helm"))
			{
				imageSource = HEXENARMOR_HELM;
			}
			else if (sc.Compare("amulet"))
			{
				imageSource = HEXENARMOR_AMULET;
			}
			else
			{
				sc.ScriptMessage("Unknown armor type: '%s'", sc.TokenText);
				imageSource = HEXENARMOR_ARMOR;
			}
			sc.MustGetToken(',');
			sc.MustGetToken(TK_StringConst);
			image = script->newImage(sc.TokenText);
			if (parenthesized)
			{
				sc.MustGetToken(')');
			}
		}
		else
		{
			imageSource = INVENTORYICON;
			PClass* cls = PClass::FindClass(sc.TokenText);
			if (!IsDescendantOf(cls, "Inventory"))
			{
				sc.ScriptMessage("'%s' is not a type of inventory item.", sc.TokenText);
				iconTexture = -1;
			}
			else
			{
				iconTexture = IntField(GetDefaultByType(cls), "Icon", -1);
			}
		}
	}
	else
	{
		sc.MustGetToken(TK_StringConst);
		imageSource = IMAGE;
		image = script->newImage(sc.TokenText);
	}
	sc.MustGetToken(',');
	script->getCoordinates(sc, fullScreenOffsets, x, y);
	if (sc.CheckToken(','))
	{
		if (!sc.CheckToken(TK_None))
		{
			sc.MustGetToken(TK_Identifier);
			if (sc.Compare("center"))
			{
				offsetFlags = CENTER;
			}
			else if (sc.Compare("centerbottom"))
			{
				offsetFlags = CENTER_BOTTOM;
			}
			else
			{
				sc.ScriptError("'%s' is not a valid alignment.", sc.TokenText);
			}
		}
		if (sc.CheckToken(','))
		{
			if (!sc.CheckToken(TK_Identifier))
			{
				for (int32_t* size : {&maxWidth, &maxHeight})
				{
					if (size == &maxHeight)
					{
						sc.MustGetToken(',');
					}
					sc.MustGetToken(TK_IntConst);
					*size = sc.Number > 0 ? sc.Number : -1;
					if (sc.Number > 0)
					{
						flags |= FLAG_BOX;
					}
				}
				if (sc.CheckToken(','))
				{
					sc.MustGetToken(TK_Identifier);
					ParseImageFlags(sc, flags);
				}
			}
			else
			{
				ParseImageFlags(sc, flags);
			}
		}
	}
}

void CommandDrawImage::Parse(FScanner& sc, bool fullScreenOffsets)
{
	ParseImage(sc, fullScreenOffsets);
	if ((flags & FLAG_ALTERNATEONFAIL) != 0)
	{
		SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	}
	else
	{
		sc.MustGetToken(';');
	}
}

bool CommandDrawImage::GetPicture(const DSBarInfo* statusBar)
{
	const player_t* player = statusBar->CPlayer;
	AActor* pawn = PlayerActor(player);
	AActor* item = nullptr;
	switch (imageSource)
	{
	case PLAYERICON:
		texture = AnimatedTexture(IntField(pawn, "ScoreIcon", -1));
		return true;
	case AMMO1:
		item = statusBar->ammo1;
		break;
	case AMMO2:
		item = statusBar->ammo2;
		break;
	case ARMOR:
		item = statusBar->armor != nullptr && Amount(statusBar->armor) != 0 ? statusBar->armor : nullptr;
		break;
	case WEAPONICON:
		item = player != nullptr ? player->ReadyWeapon : nullptr;
		break;
	case SIGIL:
		texture = AnimatedTexture(IntField(FindItem(pawn, PClass::FindClass("Sigil")), "Icon", -1));
		return true;
	case HEXENARMOR_ARMOR:
	case HEXENARMOR_SHIELD:
	case HEXENARMOR_HELM:
	case HEXENARMOR_AMULET:
	{
		AActor* armor = FindItem(pawn, PClass::FindClass("HexenArmor"), true);
		if (armor == nullptr)
		{
			return true;
		}
		const int piece = imageSource - HEXENARMOR_ARMOR;
		const double slot = DoubleField(armor, "Slots", piece);
		const double increment = DoubleField(armor, "SlotsIncrement", piece);
		if (slot > 0 && increment > 0)
		{
			alpha = std::min(slot / increment, 1.0);
			texture = statusBar->Image(image);
			return true;
		}
		return false;
	}
	case INVENTORYICON:
		texture = AnimatedTexture(iconTexture);
		return true;
	case SELECTEDINVENTORYICON:
		texture = AnimatedTexture(IntField(ActorField(pawn, "InvSel"), "Icon", -1));
		return true;
	default:
		texture = statusBar->Image(image);
		return true;
	}
	if (item != nullptr)
	{
		int scaled = 0;
		texture = AnimatedTexture(GetInventoryIcon(item, uint32_t(flags), &scaled).GetIndex());
		if (scaled != 0)
		{
			applyScale = true;
			scaleX = item->Scale.X;
			scaleY = item->Scale.Y;
		}
	}
	return true;
}

void CommandDrawImage::Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged)
{
	SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
	texture = nullptr;
	alpha = 1;
	if (applyScale)
	{
		scaleX = scaleY = 1;
		applyScale = false;
	}
	if (!GetPicture(statusBar))
	{
		return;
	}
	if ((flags & FLAG_ALTERNATEONFAIL) != 0)
	{
		const bool failed = texture == nullptr || texture->GetUseType() == TexUse_Null;
		SetTruth(failed, block, statusBar);
	}
}

void CommandDrawImage::DrawImage(const SBarInfoMainBlock* block, const DSBarInfo* statusBar)
{
	if (texture == nullptr)
	{
		return;
	}
	const double drawAlpha = block->currentAlpha * alpha;
	int width = -1;
	int height = -1;
	if ((flags & FLAG_BOX) != 0)
	{
		const int naturalWidth = int(scaleX * texture->GetDisplayWidth());
		const int naturalHeight = int(scaleY * texture->GetDisplayHeight());
		const bool forceScale = (flags & SDF_ForceScale) != 0;
		const double scale1 =
			maxWidth != -1 && (forceScale || naturalWidth > maxWidth) && naturalWidth > 0 ? double(maxWidth) / naturalWidth : 1;
		const double scale2 = maxHeight != -1 && (forceScale || naturalHeight > maxHeight) && naturalHeight > 0
			? double(maxHeight) / naturalHeight
			: 1;
		double scale;
		if (!forceScale)
		{
			scale = scale2 < scale1 ? scale2 : scale1;
		}
		else
		{
			scale = maxWidth == -1 || (scale2 < scale1 && maxHeight != -1) ? scale2 : scale1;
		}
		width = int(scale * naturalWidth);
		height = int(scale * naturalHeight);
	}
	else if (applyScale)
	{
		width = int(scaleX * texture->GetDisplayWidth());
		height = int(scaleY * texture->GetDisplayHeight());
	}
	statusBar->DrawGraphic(texture, x, y, block->xOffset, block->yOffset, block->fullScreenOffsets, translatable,
		drawAlpha, false, offsetFlags, false, width, height);
}

void CommandDrawImage::Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar)
{
	if ((flags & FLAG_ALTERNATEONFAIL) != 0)
	{
		SBarInfoCommandFlowControl::Draw(block, statusBar);
	}
	DrawImage(block, statusBar);
}

// ---------------------------------------------------------------------------

namespace
{

class CommandDrawSwitchableImage : public CommandDrawImage
{
public:
	enum Condition
	{
		WEAPONSLOT,
		INVULNERABILITY,
		KEYSLOT,
		ARMORTYPE,
		INVENTORY,
	};

	using CommandDrawImage::CommandDrawImage;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		if (sc.CheckToken(TK_StringConst))
		{
			ParseItem(sc, 0);
		}
		else
		{
			sc.MustGetToken(TK_Identifier);
			if (sc.Compare("weaponslot"))
			{
				condition = WEAPONSLOT;
				sc.MustGetNumber();
				values[0] = sc.Number;
			}
			else if (sc.Compare("invulnerable"))
			{
				condition = INVULNERABILITY;
			}
			else if (sc.Compare("keyslot"))
			{
				condition = KEYSLOT;
				sc.MustGetNumber();
				values[0] = sc.Number;
				keyTypes[0] = KeyTypeOf(values[0]);
			}
			else if (sc.Compare("armortype"))
			{
				condition = ARMORTYPE;
				sc.MustGetToken(TK_Identifier);
				armorTypes[0] = FName(sc.TokenText);
				ParseComparator(sc, 0);
			}
			else
			{
				ParseItem(sc, 0);
			}
		}
		if (condition != INVULNERABILITY && sc.CheckToken(TK_AndAnd))
		{
			conditionAnd = true;
			switch (condition)
			{
			case WEAPONSLOT:
				sc.MustGetNumber();
				values[1] = sc.Number;
				break;
			case KEYSLOT:
				sc.MustGetNumber();
				values[1] = sc.Number;
				keyTypes[1] = KeyTypeOf(values[1]);
				break;
			case ARMORTYPE:
				sc.MustGetToken(TK_Identifier);
				armorTypes[1] = FName(sc.TokenText);
				ParseComparator(sc, 1);
				break;
			default:
				sc.MustGetToken(TK_Identifier);
				ParseItem(sc, 1);
				break;
			}
		}
		sc.MustGetToken(',');
		sc.MustGetToken(TK_StringConst);
		switchImages[0] = script->newImage(sc.TokenText);
		if (conditionAnd)
		{
			for (int i = 1; i < 3; i++)
			{
				sc.MustGetToken(',');
				sc.MustGetToken(TK_StringConst);
				switchImages[i] = script->newImage(sc.TokenText);
			}
		}
		sc.MustGetToken(',');
		CommandDrawImage::Parse(sc, fullScreenOffsets);
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		const int choice = Choice(statusBar);
		if (choice == 0)
		{
			CommandDrawImage::Tick(block, statusBar, hudChanged);
			return;
		}
		texture = statusBar->Image(switchImages[choice - 1]);
		alpha = 1;
	}

	int32_t condition = INVENTORY;
	bool conditionAnd = false;
	int32_t switchImages[3] = {-1, -1, -1};
	int32_t values[2] = {0, 0};
	int32_t comparators[2] = {2, 2};
	FString inventoryItems[2];
	FName armorTypes[2] = {NAME_None, NAME_None};
	FName keyTypes[2] = {NAME_None, NAME_None};

private:
	// The type name of the key class whose number is the key slot.
	static FName KeyTypeOf(int number)
	{
		PClass* key = PClass::FindClass("Key");
		if (key == nullptr)
		{
			return NAME_None;
		}
		for (PClass* cls : PClass::AllClasses)
		{
			if (cls != key && cls->IsDescendantOf(key))
			{
				AActor* defaults = GetDefaultByType(cls);
				if (defaults != nullptr && defaults->special1 == number)
				{
					return cls->TypeName();
				}
			}
		}
		return NAME_None;
	}

	void ParseItem(FScanner& sc, int index)
	{
		inventoryItems[index] = sc.TokenText;
		if (!IsDescendantOf(PClass::FindClass(sc.TokenText), "Inventory"))
		{
			sc.ScriptMessage("'%s' is not a type of inventory item.", sc.TokenText);
		}
		ParseComparator(sc, index);
	}

	void ParseComparator(FScanner& sc, int index)
	{
		static const int operators[] = {TK_Eq, '<', '>', TK_Leq, TK_Geq, TK_Neq};
		for (int i = 0; i < 6; i++)
		{
			if (sc.CheckToken(operators[i]))
			{
				comparators[index] = i;
				sc.MustGetNumber();
				values[index] = sc.Number;
				return;
			}
		}
		// Without a comparison the test is "amount > 0".
		comparators[index] = 2;
		values[index] = 0;
	}

	// From the two tests: 0 the last image, 1 to 3 the switch images.
	int Combine(bool first, bool second) const
	{
		if (!conditionAnd)
		{
			return first ? 0 : 1;
		}
		if (first && second)
		{
			return 0;
		}
		if (first)
		{
			return 2;
		}
		return second ? 3 : 1;
	}

	int Choice(const DSBarInfo* statusBar) const
	{
		const player_t* player = statusBar->CPlayer;
		AActor* pawn = PlayerActor(player);
		switch (condition)
		{
		case WEAPONSLOT:
		{
			if (values[0] < 0 || values[0] > 9 || player == nullptr || pawn == nullptr)
			{
				return 1;
			}
			const FWeaponSlot& slot = player->weapons.Slots[values[0]];
			for (int i = 0; i < slot.Size(); i++)
			{
				if (FindItem(pawn, slot.GetWeapon(i)) != nullptr)
				{
					return 0;
				}
			}
			return 1;
		}
		case INVULNERABILITY:
			return player != nullptr && (player->cheats & GodModeCheatBits) != 0 ? 1 : 0;
		case KEYSLOT:
		{
			bool found[2] = {false, false};
			PClass* key = PClass::FindClass("Key");
			for (AActor* item = pawn != nullptr ? pawn->Inv.Get() : nullptr; item != nullptr && key != nullptr;
				 item = item->Inv.Get())
			{
				if (!item->GetClass()->IsDescendantOf(key))
				{
					continue;
				}
				if (item->special1 != 0)
				{
					found[0] = found[0] || item->special1 == values[0];
					found[1] = found[1] || (conditionAnd && item->special1 == values[1]);
				}
				else
				{
					const FName species = item->GetSpecies();
					found[0] = found[0] || (keyTypes[0] != NAME_None && species == keyTypes[0]);
					found[1] = found[1] || (conditionAnd && keyTypes[1] != NAME_None && species == keyTypes[1]);
				}
			}
			return Combine(found[0], found[1]);
		}
		case ARMORTYPE:
		{
			AActor* armor = FindItem(pawn, PClass::FindClass("BasicArmor"), true);
			auto test = [&](int k) {
				return armor != nullptr && NameField(armor, "ArmorType") == armorTypes[k] &&
					Compare(Amount(armor), comparators[k], values[k]);
			};
			return Combine(test(0), conditionAnd && test(1));
		}
		default:
		{
			auto test = [&](int k) {
				AActor* item = FindItem(pawn, PClass::FindClass(inventoryItems[k].GetChars()));
				return item != nullptr && Compare(Amount(item), comparators[k], values[k]);
			};
			return Combine(test(0), conditionAnd && test(1));
		}
		}
	}
};

class CommandDrawMugShot : public SBarInfoCommand
{
public:
	using SBarInfoCommand::SBarInfoCommand;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		if (sc.CheckToken(TK_StringConst))
		{
			if (strlen(sc.TokenText) > 3)
			{
				sc.ScriptError("Default can not be longer than 3 characters.");
			}
			defaultFace = sc.TokenText;
			sc.MustGetToken(',');
		}
		sc.MustGetToken(TK_IntConst);
		if (sc.Number < 1 || sc.Number > 9)
		{
			sc.ScriptError("Expected a number between 1 and 9, got %d instead.", sc.Number);
		}
		accuracy = sc.Number;
		sc.MustGetToken(',');
		while (sc.CheckToken(TK_Identifier))
		{
			static const char* const flagNames[] = {"xdeathface", "animatedgodmode", "disablegrin", "disableouch",
				"disablepain", "disablerampage", "custom", nullptr};
			const int flag = sc.MatchString(flagNames);
			if (flag == -1)
			{
				sc.ScriptError("Unknown flag '%s'.", sc.TokenText);
			}
			stateFlags |= 1 << flag;
			if (!sc.CheckToken('|'))
			{
				sc.MustGetToken(',');
			}
		}
		script->getCoordinates(sc, fullScreenOffsets, x, y);
		sc.MustGetToken(';');
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		FGameTexture* face =
			statusBar->wrapper->MugShot.GetFace(statusBar->CPlayer, defaultFace.GetChars(), accuracy, stateFlags);
		if (face != nullptr)
		{
			statusBar->DrawGraphic(face, x, y, block->xOffset, block->yOffset, block->fullScreenOffsets, false,
				block->currentAlpha);
		}
	}

	FString defaultFace;
	int32_t accuracy = 5;
	int32_t stateFlags = 0;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
};

class CommandDrawShader : public SBarInfoCommand
{
public:
	using SBarInfoCommand::SBarInfoCommand;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		// Sizes of 1 are let through: the wording of the messages was never
		// the rule.
		sc.MustGetToken(TK_IntConst);
		width = sc.Number;
		if (sc.Number < 1)
		{
			sc.ScriptError("Width must be greater than 1.");
		}
		sc.MustGetToken(',');
		sc.MustGetToken(TK_IntConst);
		height = sc.Number;
		if (sc.Number < 1)
		{
			sc.ScriptError("Height must be greater than 1.");
		}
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
		if (sc.CheckToken(TK_Identifier))
		{
			if (!sc.Compare("reverse"))
			{
				sc.ScriptError("Exspected 'reverse', got '%s' instead.", sc.TokenText);
			}
			reverse = true;
			sc.MustGetToken(',');
		}
		script->getCoordinates(sc, fullScreenOffsets, x, y);
		sc.MustGetToken(';');
		static const char* const names[] = {"BarShaderHF", "BarShaderHR", "BarShaderVF", "BarShaderVR"};
		for (int i = 0; i < 4; i++)
		{
			shaders[i] =
				TexMan.GetGameTexture(TexMan.CheckForTexture(names[i], TexUse_Graphic, TexLookup_AnyUseType));
		}
	}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override
	{
		FGameTexture* texture = shaders[(vertical ? 2 : 0) + (reverse ? 1 : 0)];
		statusBar->DrawGraphic(texture, x, y, block->xOffset, block->yOffset, block->fullScreenOffsets, false,
			block->currentAlpha, false, 0, true, width, height);
	}

	bool vertical = false;
	bool reverse = false;
	int32_t width = 1;
	int32_t height = 1;
	SBarInfoCoordinate x;
	SBarInfoCoordinate y;
	FGameTexture* shaders[4] = {};
};

}

SBarInfoCommand* NewCommandDrawImage(SBarInfo* script) { return new CommandDrawImage(script); }
SBarInfoCommand* NewCommandDrawSwitchableImage(SBarInfo* script) { return new CommandDrawSwitchableImage(script); }
SBarInfoCommand* NewCommandDrawMugShot(SBarInfo* script) { return new CommandDrawMugShot(script); }
SBarInfoCommand* NewCommandDrawShader(SBarInfo* script) { return new CommandDrawShader(script); }
