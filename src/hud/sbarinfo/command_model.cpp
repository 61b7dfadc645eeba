#include "hud/sbarinfo/command_model.h"

#include <utility>

#include "hud/sbarinfo/commands.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "utility/scanner.h"

namespace
{

enum
{
	SBARINFO_DRAWIMAGE,
	SBARINFO_DRAWNUMBER,
	SBARINFO_DRAWSWITCHABLEIMAGE,
	SBARINFO_DRAWMUGSHOT,
	SBARINFO_DRAWSELECTEDINVENTORY,
	SBARINFO_DRAWINVENTORYBAR,
	SBARINFO_DRAWBAR,
	SBARINFO_DRAWGEM,
	SBARINFO_DRAWSHADER,
	SBARINFO_DRAWSTRING,
	SBARINFO_DRAWKEYBAR,
	SBARINFO_GAMEMODE,
	SBARINFO_PLAYERCLASS,
	SBARINFO_PLAYERTYPE,
	SBARINFO_ASPECTRATIO,
	SBARINFO_ISSELECTED,
	SBARINFO_USESAMMO,
	SBARINFO_USESSECONDARYAMMO,
	SBARINFO_HASWEAPONPIECE,
	SBARINFO_INVENTORYBARNOTVISIBLE,
	SBARINFO_WEAPONAMMO,
	SBARINFO_ININVENTORY,
	SBARINFO_ALPHA,
	SBARINFO_IFHEALTH,
	SBARINFO_IFINVULNERABLE,
	SBARINFO_IFWATERLEVEL,
	SBARINFO_IFCVARINT,
};

const char* const SBarInfoRoutineLevel[] = {"drawimage", "drawnumber", "drawswitchableimage", "drawmugshot",
	"drawselectedinventory", "drawinventorybar", "drawbar", "drawgem", "drawshader", "drawstring", "drawkeybar",
	"gamemode", "playerclass", "playertype", "aspectratio", "isselected", "usesammo", "usessecondaryammo",
	"hasweaponpiece", "inventorybarnotvisible", "weaponammo", "ininventory", "alpha", "ifhealth", "ifinvulnerable",
	"ifwaterlevel", "ifcvarint", nullptr};

SBarInfoCommand* CreateCommand(int keyword, SBarInfo* script)
{
	switch (keyword)
	{
	case SBARINFO_DRAWIMAGE: return NewCommandDrawImage(script);
	case SBARINFO_DRAWNUMBER: return NewCommandDrawNumber(script);
	case SBARINFO_DRAWSWITCHABLEIMAGE: return NewCommandDrawSwitchableImage(script);
	case SBARINFO_DRAWMUGSHOT: return NewCommandDrawMugShot(script);
	case SBARINFO_DRAWSELECTEDINVENTORY: return NewCommandDrawSelectedInventory(script);
	case SBARINFO_DRAWINVENTORYBAR: return NewCommandDrawInventoryBar(script);
	case SBARINFO_DRAWBAR: return NewCommandDrawBar(script);
	case SBARINFO_DRAWGEM: return NewCommandDrawGem(script);
	case SBARINFO_DRAWSHADER: return NewCommandDrawShader(script);
	case SBARINFO_DRAWSTRING: return NewCommandDrawString(script);
	case SBARINFO_DRAWKEYBAR: return NewCommandDrawKeyBar(script);
	case SBARINFO_GAMEMODE: return NewCommandGameMode(script);
	case SBARINFO_PLAYERCLASS: return NewCommandPlayerClass(script);
	case SBARINFO_PLAYERTYPE: return NewCommandPlayerType(script);
	case SBARINFO_ASPECTRATIO: return NewCommandAspectRatio(script);
	case SBARINFO_ISSELECTED: return NewCommandIsSelected(script);
	case SBARINFO_USESAMMO: return NewCommandUsesAmmo(script);
	case SBARINFO_USESSECONDARYAMMO: return NewCommandUsesSecondaryAmmo(script);
	case SBARINFO_HASWEAPONPIECE: return NewCommandHasWeaponPiece(script);
	case SBARINFO_INVENTORYBARNOTVISIBLE: return NewCommandInventoryBarNotVisible(script);
	case SBARINFO_WEAPONAMMO: return NewCommandWeaponAmmo(script);
	case SBARINFO_ININVENTORY: return NewCommandInInventory(script);
	case SBARINFO_ALPHA: return new CommandAlpha(script);
	case SBARINFO_IFHEALTH: return NewCommandIfHealth(script);
	case SBARINFO_IFINVULNERABLE: return NewCommandIfInvulnerable(script);
	case SBARINFO_IFWATERLEVEL: return NewCommandIfWaterLevel(script);
	case SBARINFO_IFCVARINT: return NewCommandIfCVarInt(script);
	default: return nullptr;
	}
}

}

// ---------------------------------------------------------------------------

SBarInfoCommandFlowControl::~SBarInfoCommandFlowControl()
{
	for (TArray<SBarInfoCommand*>& list : commands)
	{
		for (SBarInfoCommand* command : list)
		{
			delete command;
		}
		list.Clear();
	}
}

void SBarInfoCommandFlowControl::Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar)
{
	for (SBarInfoCommand* command : commands[truth])
	{
		command->Draw(block, statusBar);
	}
}

void SBarInfoCommandFlowControl::Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged)
{
	for (SBarInfoCommand* command : commands[truth])
	{
		command->Tick(block, statusBar, hudChanged);
	}
}

void SBarInfoCommandFlowControl::Reset()
{
	for (TArray<SBarInfoCommand*>& list : commands)
	{
		for (SBarInfoCommand* command : list)
		{
			command->Reset();
		}
	}
}

SBarInfoCommand* SBarInfoCommandFlowControl::NextCommand(FScanner& sc)
{
	if (sc.CheckToken(TK_Identifier))
	{
		const int keyword = sc.MatchString(SBarInfoRoutineLevel);
		if (keyword == -1)
		{
			sc.ScriptError("Unknown command '%s'.\n", sc.TokenText);
		}
		return CreateCommand(keyword, script);
	}
	sc.MustGetToken('}');
	return nullptr;
}

void SBarInfoCommandFlowControl::ParseBlock(TArray<SBarInfoCommand*>& list, FScanner& sc, bool fullScreenOffsets)
{
	struct DepthGuard
	{
		int& depth;
		explicit DepthGuard(int& d) : depth(d) { depth++; }
		~DepthGuard() { depth--; }
	} guard(script->blockDepth);
	if (script->blockDepth > MaxSBarInfoBlockDepth)
	{
		sc.ScriptError("Blocks nested too deeply (limit %d)", MaxSBarInfoBlockDepth);
	}
	if (sc.CheckToken('{'))
	{
		while (SBarInfoCommand* command = NextCommand(sc))
		{
			// Owned by the list before parsing, so that an error leaves
			// nothing behind.
			list.Push(command);
			command->Parse(sc, fullScreenOffsets);
		}
		return;
	}
	SBarInfoCommand* command = NextCommand(sc);
	if (command == nullptr)
	{
		sc.ScriptError("Missing command for flow control statement.");
	}
	list.Push(command);
	command->Parse(sc, fullScreenOffsets);
}

void SBarInfoCommandFlowControl::Parse(FScanner& sc, bool fullScreenOffsets)
{
	ParseBlock(commands[1], sc, fullScreenOffsets);
	if (sc.CheckToken(TK_Else))
	{
		ParseBlock(commands[0], sc, fullScreenOffsets);
	}
}

void SBarInfoCommandFlowControl::SetTruth(bool value, const SBarInfoMainBlock* block, const DSBarInfo* statusBar)
{
	if (truth == value)
	{
		return;
	}
	truth = value;
	if (block != nullptr)
	{
		Tick(block, statusBar, true);
	}
}

// ---------------------------------------------------------------------------

void SBarInfoNegatableFlowControl::Parse(FScanner& sc, bool fullScreenOffsets)
{
	bool negate = false;
	if (sc.CheckToken(TK_Identifier))
	{
		if (sc.Compare("not"))
		{
			negate = true;
		}
		else
		{
			sc.UnGet();
		}
	}
	ParseNegatable(sc, fullScreenOffsets);
	SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
	if (negate)
	{
		std::swap(commands[0], commands[1]);
	}
}

// ---------------------------------------------------------------------------

void SBarInfoMainBlock::Parse(FScanner& sc, bool fullScreenOffsetsArgument)
{
	fullScreenOffsets = fullScreenOffsetsArgument;
	if (sc.CheckToken(','))
	{
		bool needAlpha = true;
		if (sc.CheckToken(TK_Identifier))
		{
			while (true)
			{
				if (sc.Compare("forcescaled"))
				{
					forceScaled = true;
				}
				else if (sc.Compare("fullscreenoffsets"))
				{
					fullScreenOffsets = true;
				}
				else
				{
					sc.ScriptError("Unkown flag '%s'.", sc.TokenText);
				}
				if (!sc.CheckToken('|') && !sc.CheckToken(','))
				{
					// The flags end the header: the block follows at once.
					needAlpha = false;
					break;
				}
				if (!sc.CheckToken(TK_Identifier))
				{
					break;
				}
			}
		}
		if (needAlpha)
		{
			sc.MustGetFloat();
			alpha = sc.Float;
		}
	}
	SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsets);
}

void SBarInfoMainBlock::Tick(const SBarInfoMainBlock*, const DSBarInfo* statusBar, bool hudChanged)
{
	for (SBarInfoCommand* command : commands[1])
	{
		command->Tick(this, statusBar, hudChanged);
	}
}

void SBarInfoMainBlock::DrawAux(const DSBarInfo* statusBar, int x, int y, double visibility)
{
	const bool savedScale = statusBar->wrapper->ForceVirtualScale;
	statusBar->wrapper->ForceVirtualScale = forceScaled;
	xOffset = x;
	yOffset = y;
	currentAlpha = alpha * visibility;
	SBarInfoCommandFlowControl::Draw(this, statusBar);
	statusBar->wrapper->ForceVirtualScale = savedScale;
}

// ---------------------------------------------------------------------------

void CommandAlpha::Parse(FScanner& sc, bool fullScreenOffsetsArgument)
{
	sc.MustGetFloat();
	alpha = sc.Float;
	fullScreenOffsets = fullScreenOffsetsArgument;
	SBarInfoCommandFlowControl::Parse(sc, fullScreenOffsetsArgument);
}

void CommandAlpha::Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar)
{
	forceScaled = block->forceScaled;
	fullScreenOffsets = block->fullScreenOffsets;
	xOffset = block->xOffset;
	yOffset = block->yOffset;
	currentAlpha = block->currentAlpha * alpha;
	SBarInfoCommandFlowControl::Draw(this, statusBar);
}
