// The conditional commands of SBARINFO: each ticks its selected list, then
// computes its condition and selects the main list (condition holds) or the
// "else" list.

#include <cmath>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "hud/sbarinfo/commands.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"
#include "simulation/actors/player_classes.h"
#include "utility/scanner.h"

using namespace sbarinfo;

namespace
{

int CVarInt(const char* name)
{
	FBaseCVar* cvar = FindCVar(name, nullptr);
	int value = 0;
	CVarIntValue(cvar, value);
	return value;
}

// A class name as an identifier or a string.
void MustGetClassName(FScanner& sc)
{
	if (!sc.CheckToken(TK_StringConst))
	{
		sc.MustGetToken(TK_Identifier);
	}
}

PClass* ReadyWeaponClass(const player_t* player)
{
	return player != nullptr && player->ReadyWeapon != nullptr ? player->ReadyWeapon->GetClass() : nullptr;
}

// ---------------------------------------------------------------------------

class CommandGameMode : public SBarInfoCommandFlowControl
{
public:
	enum
	{
		SINGLEPLAYER = 0x1,
		COOPERATIVE = 0x2,
		DEATHMATCH = 0x4,
		TEAMGAME = 0x8,
	};

	using SBarInfoCommandFlowControl::SBarInfoCommandFlowControl;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		static const char* const modeNames[] = {"singleplayer", "cooperative", "deathmatch", "teamgame", nullptr};
		do
		{
			sc.MustGetToken(TK_Identifier);
			const int mode = sc.MatchString(modeNames);
			if (mode != -1)
			{
				modes |= 1 << mode;
			}
			else if (warnUnknown)
			{
				warnUnknown = false;
				sc.ScriptMessage("Ignoring unknown gamemode %s (future cases will be silently ignored).", sc.TokenText);
			}
		} while (sc.CheckToken(','));
		SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		const int deathmatch = CVarInt("deathmatch");
		SetTruth((!multiplayer && (modes & SINGLEPLAYER)) || (deathmatch != 0 && (modes & DEATHMATCH)) ||
				(deathmatch == 0 && multiplayer && (modes & COOPERATIVE)) || (CVarInt("teamplay") == 1 && (modes & TEAMGAME)),
			block, statusBar);
	}

	int32_t modes = 0;
	static inline bool warnUnknown = true;
};

class CommandPlayerClass : public SBarInfoCommandFlowControl
{
public:
	using SBarInfoCommandFlowControl::SBarInfoCommandFlowControl;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		do
		{
			sc.MustGetToken(TK_Identifier);
			for (const FPlayerClass& playerClass : PlayerClasses)
			{
				if (GetPrintableDisplayName(playerClass.Type).CompareNoCase(sc.TokenText) == 0)
				{
					classes.Push(playerClass.Type);
					break;
				}
			}
		} while (sc.CheckToken(','));
		SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		if (statusBar->CPlayer == nullptr || statusBar->CPlayer->cls == nullptr)
		{
			return;
		}
		SetTruth(classes.Find(statusBar->CPlayer->cls) < classes.Size(), block, statusBar);
	}

	TArray<PClass*> classes;
};

class CommandPlayerType : public SBarInfoCommandFlowControl
{
public:
	using SBarInfoCommandFlowControl::SBarInfoCommandFlowControl;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		do
		{
			MustGetClassName(sc);
			if (PClass* cls = PClass::FindClass(sc.TokenText))
			{
				classes.Push(cls);
			}
		} while (sc.CheckToken(','));
		SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		if (statusBar->CPlayer == nullptr || statusBar->CPlayer->cls == nullptr)
		{
			return;
		}
		bool found = false;
		for (PClass* cls : classes)
		{
			found = found || statusBar->CPlayer->cls->IsDescendantOf(cls);
		}
		SetTruth(found, block, statusBar);
	}

	TArray<PClass*> classes;
};

}

// The screen shapes aspectratio tells apart: the nearest entry wins, an
// earlier one on a tie.
struct AspectRatioType
{
	float ratio;
	int number;
};
const AspectRatioType ratioTypes[] = {
	{2.3333333f, 1}, {1.7777778f, 1}, {1.7f, 3}, {1.6f, 2}, {1.3333334f, 0}, {1.25f, 4}, {0.f, 0}};
// Which ratio counts as matching each found one; 17:10 screens count as
// 16:10 until a definition asks for 17:10 itself.
int ratioMap[5] = {0, 1, 2, 2, 4};

namespace
{

class CommandAspectRatio : public SBarInfoCommandFlowControl
{
public:
	using SBarInfoCommandFlowControl::SBarInfoCommandFlowControl;

	static int FindRatio()
	{
		if (drawer2D == nullptr)
		{
			return 0;
		}
		const float aspect = ActiveRatio(drawer2D->GetWidth(), drawer2D->GetHeight());
		int found = 0;
		float nearest = -1;
		for (int i = 0; ratioTypes[i].ratio != 0; i++)
		{
			const float distance = std::fabs(ratioTypes[i].ratio - aspect);
			if (nearest < 0 || distance < nearest)
			{
				nearest = distance;
				found = ratioTypes[i].number;
			}
		}
		return found;
	}

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		static const char* const names[] = {"4:3", "16:9", "16:10", "17:10", "5:4", nullptr};
		sc.MustGetToken(TK_StringConst);
		ratio = sc.MatchString(names);
		if (ratio == -1)
		{
			sc.ScriptError("Unkown aspect ratio: %s", sc.TokenText);
		}
		ratioMap[ratio] = ratio;
		SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		SetTruth(ratioMap[FindRatio()] == ratio, block, statusBar);
	}

	int32_t ratio = 0;
};

class CommandHasWeaponPiece : public SBarInfoCommandFlowControl
{
public:
	using SBarInfoCommandFlowControl::SBarInfoCommandFlowControl;

	void Parse(FScanner& sc, bool fullScreenOffsets) override
	{
		MustGetClassName(sc);
		weapon = PClass::FindClass(sc.TokenText);
		if (!IsDescendantOf(weapon, "Weapon"))
		{
			sc.ScriptMessage("%s is not a kind of weapon.", sc.TokenText);
			weapon = PClass::FindClass("Weapon");
		}
		sc.MustGetToken(',');
		sc.MustGetToken(TK_IntConst);
		if (sc.Number < 1)
		{
			sc.ScriptError("Weapon piece number can not be less than 1.");
		}
		piece = sc.Number;
		SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		bool has = false;
		PClass* holder = PClass::FindClass("WeaponHolder");
		for (AActor* item = PlayerActor(statusBar->CPlayer) != nullptr ? statusBar->CPlayer->mo->Inv.Get() : nullptr;
			 item != nullptr && holder != nullptr; item = item->Inv.Get())
		{
			if (item->GetClass()->IsDescendantOf(holder) && ClassField(item, "PieceWeapon") == weapon)
			{
				has = (uint32_t(IntField(item, "PieceMask")) & (1u << ((piece - 1) & 31))) != 0;
				break;
			}
		}
		SetTruth(has, block, statusBar);
	}

	PClass* weapon = nullptr;
	int32_t piece = 1;
};

class CommandInventoryBarNotVisible : public SBarInfoCommandFlowControl
{
public:
	using SBarInfoCommandFlowControl::SBarInfoCommandFlowControl;

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoCommandFlowControl::Tick(block, statusBar, hudChanged);
		const player_t* player = statusBar->CPlayer;
		SetTruth(player == nullptr || player->inventorytics < 1 || NoInventoryBar(), block, statusBar);
	}
};

// ---------------------------------------------------------------------------
// Negatable conditions

class CommandUsesAmmo : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		SetTruth(Holds(), block, statusBar);
	}

protected:
	static AActor* Weapon()
	{
		return StatusBar != nullptr && StatusBar->CPlayer != nullptr ? StatusBar->CPlayer->ReadyWeapon : nullptr;
	}
	virtual bool Holds() const
	{
		AActor* weapon = Weapon();
		return weapon != nullptr &&
			(ClassField(weapon, "AmmoType1") != nullptr || ClassField(weapon, "AmmoType2") != nullptr);
	}
};

class CommandUsesSecondaryAmmo : public CommandUsesAmmo
{
public:
	using CommandUsesAmmo::CommandUsesAmmo;

protected:
	bool Holds() const override
	{
		AActor* weapon = Weapon();
		PClass* second = weapon != nullptr ? ClassField(weapon, "AmmoType2") : nullptr;
		return second != nullptr && second != ClassField(weapon, "AmmoType1");
	}
};

class CommandIsSelected : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void ParseNegatable(FScanner& sc, bool) override
	{
		for (int i = 0; i < 2; i++)
		{
			MustGetClassName(sc);
			weapons[i] = ClassOf(sc, sc.TokenText, "Weapon", "'%s' is not a type of weapon.");
			if (!sc.CheckToken(','))
			{
				break;
			}
		}
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		PClass* ready = ReadyWeaponClass(statusBar->CPlayer);
		if (ready == nullptr)
		{
			return;
		}
		SetTruth(ready == weapons[0] || (weapons[1] != nullptr && ready == weapons[1]), block, statusBar);
	}

	PClass* weapons[2] = {};
};

class CommandWeaponAmmo : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void ParseNegatable(FScanner& sc, bool) override
	{
		sc.MustGetToken(TK_Identifier);
		ammoTypes[0] = ClassOf(sc, sc.TokenText, "Ammo", "'%s' is not a type of ammo.");
		if (sc.CheckToken(TK_OrOr) || sc.CheckToken(TK_AndAnd))
		{
			conjunction = sc.TokenKind == TK_AndAnd;
			sc.MustGetToken(TK_Identifier);
			ammoTypes[1] = ClassOf(sc, sc.TokenText, "Ammo", "'%s' is not a type of ammo.");
		}
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		if (statusBar->CPlayer == nullptr || statusBar->CPlayer->ReadyWeapon == nullptr)
		{
			SetTruth(false, block, statusBar);
			return;
		}
		AActor* weapon = StatusBar != nullptr && StatusBar->CPlayer != nullptr ? StatusBar->CPlayer->ReadyWeapon
																			 : statusBar->CPlayer->ReadyWeapon;
		PClass* used[2] = {ClassField(weapon, "AmmoType1"), ClassField(weapon, "AmmoType2")};
		auto matches = [&](PClass* slotType) {
			return slotType != nullptr && (slotType == ammoTypes[0] || (ammoTypes[1] != nullptr && slotType == ammoTypes[1]));
		};
		bool holds;
		if (ammoTypes[1] == nullptr)
		{
			holds = matches(used[0]) || matches(used[1]);
		}
		else if (conjunction)
		{
			holds = matches(used[0]) && matches(used[1]);
		}
		else
		{
			holds = matches(used[0]) || matches(used[1]);
		}
		SetTruth(holds, block, statusBar);
	}

	PClass* ammoTypes[2] = {};
	bool conjunction = false;
};

class CommandInInventory : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void ParseNegatable(FScanner& sc, bool) override
	{
		for (int i = 0; i < 2; i++)
		{
			MustGetClassName(sc);
			items[i] = ClassOf(sc, sc.TokenText, "Inventory", "'%s' is not a type of inventory item.");
			if (sc.CheckToken(','))
			{
				sc.MustGetNumber();
				amounts[i] = sc.Number;
			}
			if (i == 1 || !(sc.CheckToken(TK_OrOr) || sc.CheckToken(TK_AndAnd)))
			{
				break;
			}
			conjunction = sc.TokenKind == TK_AndAnd;
		}
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		const AActor* pawn = PlayerActor(statusBar->CPlayer);
		auto test = [&](int k) {
			AActor* item = FindItem(pawn, items[k]);
			return item != nullptr && (amounts[k] < 1 || Amount(item) >= amounts[k]);
		};
		bool holds = test(0);
		if (items[1] != nullptr)
		{
			holds = conjunction ? holds && test(1) : holds || test(1);
		}
		SetTruth(holds, block, statusBar);
	}

	bool conjunction = false;
	PClass* items[2] = {};
	int32_t amounts[2] = {0, 0};
};

class CommandIfHealth : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void ParseNegatable(FScanner& sc, bool) override
	{
		sc.MustGetToken(TK_IntConst);
		threshold = sc.Number;
		percentage = sc.CheckToken('%');
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		AActor* pawn = PlayerActor(statusBar->CPlayer);
		if (pawn == nullptr)
		{
			return;
		}
		int health = pawn->health;
		if (percentage)
		{
			const int maximum = pawn->GetMaxHealth(false);
			health = maximum != 0 ? health * 100 / maximum : 0;
		}
		SetTruth(health >= threshold, block, statusBar);
	}

	int32_t threshold = 0;
	bool percentage = false;
};

class CommandIfInvulnerable : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		const player_t* player = statusBar->CPlayer;
		AActor* pawn = PlayerActor(player);
		const bool invulnerable = (pawn != nullptr && (pawn->flags2 & MF2_INVULNERABLE) != 0) ||
			(player != nullptr && (player->cheats & GodModeCheatBits) != 0);
		SetTruth(invulnerable, block, statusBar);
	}
};

class CommandIfWaterLevel : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void ParseNegatable(FScanner& sc, bool) override
	{
		sc.MustGetToken(TK_IntConst);
		threshold = sc.Number;
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		AActor* pawn = PlayerActor(statusBar->CPlayer);
		SetTruth(pawn != nullptr && pawn->waterlevel >= threshold, block, statusBar);
	}

	int32_t threshold = 0;
};

class CommandIfCVarInt : public SBarInfoNegatableFlowControl
{
public:
	using SBarInfoNegatableFlowControl::SBarInfoNegatableFlowControl;

	void ParseNegatable(FScanner& sc, bool) override
	{
		MustGetClassName(sc);
		cvarName = sc.TokenText;
		FBaseCVar* cvar = FindCVar(cvarName.GetChars(), nullptr);
		if (cvar == nullptr)
		{
			sc.ScriptError("Unknown console variable '%s'.", cvarName.GetChars());
		}
		const ECVarType type = cvar->GetRealType();
		if (type != ECVarType::Bool && type != ECVarType::Int)
		{
			sc.ScriptError("Type mismatch: console variable '%s' is not of type 'bool' or 'int'.", cvarName.GetChars());
		}
		sc.MustGetToken(',');
		sc.MustGetNumber();
		value = sc.Number;
		if (sc.CheckToken(','))
		{
			sc.MustGetToken(TK_Identifier);
			equal = sc.Compare("equal");
		}
	}

	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override
	{
		SBarInfoNegatableFlowControl::Tick(block, statusBar, hudChanged);
		const int playerNumber = statusBar->CPlayer != nullptr ? PlayerSlotNumber(statusBar->CPlayer) : -1;
		cvar = playerNumber >= 0 ? GetCVar(playerNumber, cvarName.GetChars()) : FindCVar(cvarName.GetChars(), nullptr);
		int current = 0;
		const bool known = CVarIntValue(cvar, current);
		SetTruth(known && (equal ? current == value : current >= value), block, statusBar);
	}

	FString cvarName;
	FBaseCVar* cvar = nullptr;
	int32_t value = 0;
	bool equal = false;
};

}

SBarInfoCommand* NewCommandGameMode(SBarInfo* script) { return new CommandGameMode(script); }
SBarInfoCommand* NewCommandPlayerClass(SBarInfo* script) { return new CommandPlayerClass(script); }
SBarInfoCommand* NewCommandPlayerType(SBarInfo* script) { return new CommandPlayerType(script); }
SBarInfoCommand* NewCommandAspectRatio(SBarInfo* script) { return new CommandAspectRatio(script); }
SBarInfoCommand* NewCommandHasWeaponPiece(SBarInfo* script) { return new CommandHasWeaponPiece(script); }
SBarInfoCommand* NewCommandInventoryBarNotVisible(SBarInfo* script) { return new CommandInventoryBarNotVisible(script); }
SBarInfoCommand* NewCommandUsesAmmo(SBarInfo* script) { return new CommandUsesAmmo(script); }
SBarInfoCommand* NewCommandUsesSecondaryAmmo(SBarInfo* script) { return new CommandUsesSecondaryAmmo(script); }
SBarInfoCommand* NewCommandIsSelected(SBarInfo* script) { return new CommandIsSelected(script); }
SBarInfoCommand* NewCommandWeaponAmmo(SBarInfo* script) { return new CommandWeaponAmmo(script); }
SBarInfoCommand* NewCommandInInventory(SBarInfo* script) { return new CommandInInventory(script); }
SBarInfoCommand* NewCommandIfHealth(SBarInfo* script) { return new CommandIfHealth(script); }
SBarInfoCommand* NewCommandIfInvulnerable(SBarInfo* script) { return new CommandIfInvulnerable(script); }
SBarInfoCommand* NewCommandIfWaterLevel(SBarInfo* script) { return new CommandIfWaterLevel(script); }
SBarInfoCommand* NewCommandIfCVarInt(SBarInfo* script) { return new CommandIfCVarInt(script); }
