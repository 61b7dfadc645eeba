// FraggleScript built-ins that steer the running script (loops, labels,
// waits and script starts) and those that print, read the game state and end
// the level.

#include <cstdio>

#include "console/cvars.h"
#include "console/printf.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "hud/hud_messages.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"
#include "console/cvar_definitions.h"

static FRandom pr_script("FScript");

namespace
{

bool Live(const DObject* object)
{
	return object != nullptr && !(object->Flags & FlagDestroyed);
}

void MidPrint(const FString& text)
{
	C_MidPrint(nullptr, text.GetChars(), false);
}

void SF_Break(FParser& parser)
{
	DFsSection* loop = parser.looping_section();
	if (loop == nullptr) script_error("break() not in loop\n");
	parser.rover = loop->end_index + 1;
}

void SF_Continue(FParser& parser)
{
	DFsSection* loop = parser.looping_section();
	if (loop == nullptr) script_error("continue() not in loop\n");
	parser.rover = loop->end_index;
}

void SF_Goto(FParser& parser)
{
	parser.CheckArgs(1);
	if (parser.args[0].type != SvLabel) script_error("goto argument not a label\n");
	parser.rover = parser.script->LabelValue(parser.args[0]);
}

void SF_Return(FParser&)
{
	throw CFsTerminator();
}

void SF_Include(FParser& parser)
{
	parser.CheckArgs(1);
	char name[12];
	const svalue_t& argument = parser.args[0];
	if (argument.type == SvString) snprintf(name, sizeof(name), "%.8s", argument.string.GetChars());
	else snprintf(name, sizeof(name), "%i", argument.value.i);
	parser.script->ParseInclude(parser.level, name);
}

void Suspend(FParser& parser, int32_t waitType, const char* countMessage)
{
	if (parser.argCount != 1) script_error("%s", countMessage);
	DRunningScript* run = parser.SaveCurrentScript();
	if (run != nullptr)
	{
		run->wait_type = waitType;
		const int32_t value = intvalue(parser.args[0]);
		run->wait_data = waitType == WaitDelay ? FsHundredthsToTics(value) : value;
	}
	throw CFsTerminator();
}

void SF_Wait(FParser& parser)
{
	Suspend(parser, WaitDelay, "incorrect arguments to function\n");
}

void SF_TagWait(FParser& parser)
{
	Suspend(parser, WaitTag, "incorrect arguments to function\n");
}

void SF_ScriptWait(FParser& parser)
{
	Suspend(parser, WaitScript, "insufficient arguments to function\n");
}

void SF_ScriptWaitPre(FParser& parser)
{
	Suspend(parser, WaitScriptStarted, "insufficient arguments to function\n");
}

void SF_StartScript(FParser& parser)
{
	if (parser.argCount != 1) script_error("incorrect arguments to function\n");
	const int32_t number = intvalue(parser.args[0]);
	if (unsigned(number) >= unsigned(MAXSCRIPTS)) script_error("script number %d out of range\n", number);
	DFraggleThinker* thinker = FraggleThinkerOf(parser.level);
	if (thinker == nullptr) return;
	DFsScript* levelscript = GC::ReadBarrier(thinker->levelscript);
	DFsScript* child = Live(levelscript) ? GC::ReadBarrier(levelscript->children[number]) : nullptr;
	if (!Live(child)) script_error("script %i not defined\n", number);
	DRunningScript* run = Create<DRunningScript>();
	run->Construct(FsTrigger(parser), child, 0);
	thinker->AddRunningScript(run);
}

void SF_ScriptRunning(FParser& parser)
{
	if (parser.argCount < 1) script_error("not enough arguments to function\n");
	const int32_t number = intvalue(parser.args[0]);
	DFraggleThinker* thinker = FraggleThinkerOf(parser.level);
	parser.result.setInt(0);
	if (thinker == nullptr || !Live(thinker->runningscripts)) return;
	for (DRunningScript* run = thinker->runningscripts->next; run != nullptr; run = run->next)
	{
		if (!Live(run)) break;
		if (run->script != nullptr && run->script->scriptnum == number)
		{
			parser.result.setInt(1);
			return;
		}
	}
}

void SF_Print(FParser& parser)
{
	Printf(PRINT_HIGH, "%s\n", parser.GetFormatString(0).GetChars());
}

void SF_Rnd(FParser& parser)
{
	parser.result.setInt(pr_script());
}

void SF_Input(FParser&)
{
	Printf(PRINT_BOLD, "input() function not available in Doom\n");
}

void SF_Clock(FParser& parser)
{
	// In 64 bits: the 32-bit product overflows after about a week of play.
	parser.result.setInt(int32_t(int64_t(gametic) * 100 / 35));
}

void SF_StartSkill(FParser&)
{
	script_error("startskill is not supported by this implementation!\n");
}

void SF_ChangeHubLevel(FParser&)
{
	script_error("FS hub system permanently disabled\n");
}

void SF_ExitLevel(FParser& parser)
{
	parser.level->ExitLevel(0, false);
}

void SF_ExitSecret(FParser& parser)
{
	parser.level->SecretExitLevel(0);
}

void SF_Tip(FParser& parser)
{
	if (parser.argCount == 0) return;
	AActor* trigger = FsTrigger(parser);
	if (trigger == nullptr || !trigger->CheckLocalView()) return;
	MidPrint(parser.GetFormatString(0));
}

void SF_TimedTip(FParser& parser)
{
	parser.CheckArgs(2);
	const float saved = con_midtime;
	con_midtime = float(intvalue(parser.args[0]) / 100.0f);
	MidPrint(parser.GetFormatString(1));
	con_midtime = saved;
}

void SF_Message(FParser& parser)
{
	if (parser.argCount == 0) return;
	AActor* trigger = FsTrigger(parser);
	if (trigger == nullptr || !trigger->CheckLocalView()) return;
	Printf(PRINT_HIGH, "%s\n", parser.GetFormatString(0).GetChars());
}

// The pawn of the first argument's player when it is the local view.
AActor* LocalPlayerPawn(FParser& parser)
{
	parser.CheckArgs(1);
	AActor* pawn = parser.T_GetPlayerActor(parser.args[0]);
	return pawn != nullptr && pawn->CheckLocalView() ? pawn : nullptr;
}

void SF_PlayerTip(FParser& parser)
{
	if (LocalPlayerPawn(parser) != nullptr) MidPrint(parser.GetFormatString(1));
}

void SF_PlayerMsg(FParser& parser)
{
	if (LocalPlayerPawn(parser) != nullptr) Printf(PRINT_HIGH, "%s\n", parser.GetFormatString(1).GetChars());
}

void SF_Gameskill(FParser& parser)
{
	parser.result.setInt(G_SkillProperty(SKILLP_ACSReturn) + 1);
}

void SF_Gamemode(FParser& parser)
{
	parser.result.setInt(!multiplayer ? 0 : deathmatch != 0 ? 2 : 1);
}

void SF_RunCommand(FParser& parser)
{
	FS_EmulateCmd(parser.level, parser.GetFormatString(0).GetChars());
}

void SF_LevelNum(FParser& parser)
{
	parser.result.setInt(parser.level->levelnum);
}

const FsBuiltin FlowBuiltins[] = {
	{ "break", SF_Break },
	{ "continue", SF_Continue },
	{ "return", SF_Return },
	{ "goto", SF_Goto },
	{ "include", SF_Include },
	{ "wait", SF_Wait },
	{ "tagwait", SF_TagWait },
	{ "scriptwait", SF_ScriptWait },
	{ "scriptwaitpre", SF_ScriptWaitPre },
	{ "startscript", SF_StartScript },
	{ "scriptrunning", SF_ScriptRunning },
};

const FsBuiltin OutputBuiltins[] = {
	{ "print", SF_Print },
	{ "rnd", SF_Rnd },
	{ "prnd", SF_Rnd },
	{ "input", SF_Input },
	{ "clock", SF_Clock },
	{ "startskill", SF_StartSkill },
	{ "exitlevel", SF_ExitLevel },
	{ "exitsecret", SF_ExitSecret },
	{ "tip", SF_Tip },
	{ "timedtip", SF_TimedTip },
	{ "message", SF_Message },
	{ "playertip", SF_PlayerTip },
	{ "playermsg", SF_PlayerMsg },
	{ "gameskill", SF_Gameskill },
	{ "gamemode", SF_Gamemode },
	{ "changehublevel", SF_ChangeHubLevel },
	{ "runcommand", SF_RunCommand },
	{ "levelnum", SF_LevelNum },
};

} // namespace

DFsSection* FParser::looping_section()
{
	DFsSection* best = nullptr;
	const int32_t position = rover;
	for (DFsSection*& chain : script->sections)
	{
		if (chain != nullptr && !Live(chain)) chain = nullptr;
		for (DFsSection* current = chain; current != nullptr; current = current->next.Get())
		{
			if (current->type == SectionLoop && current->start_index <= position && current->end_index >= position
				&& (best == nullptr || current->start_index > best->start_index))
			{
				best = current;
			}
		}
	}
	return best;
}

DRunningScript* FParser::SaveCurrentScript()
{
	DFraggleThinker* thinker = FraggleThinkerOf(level);
	if (thinker == nullptr) return nullptr;
	DRunningScript* run = Create<DRunningScript>();
	run->Construct(FsTrigger(*this), script, rover);
	thinker->AddRunningScript(run);
	return run;
}

std::span<const FsBuiltin> FsFlowBuiltins()
{
	return FlowBuiltins;
}

std::span<const FsBuiltin> FsOutputBuiltins()
{
	return OutputBuiltins;
}
