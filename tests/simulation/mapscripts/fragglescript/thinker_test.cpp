// The FraggleScript thinker: starting scripts, the four waits, errors of
// resumed runs, the "fpuke" command and the saved form of waiting runs.

#include "fragglescript_world.h"

#include <algorithm>

#include "level/game_serializer.h"
#include "support/console_commands.h"
#include "world/player.h"
#include "world/world_state.h"

namespace fstest
{
namespace
{

using Thinker = FraggleWorld;

TEST_F(Thinker, StartedScriptsRunOnTheNextTic)
{
	EXPECT_EQ(RunLevel("record(\"level\");\nscript 1 { record(\"one\"); }"), "");
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "level" } })) << "the level script runs at once";
	EXPECT_TRUE(T_RunScript(level, 1, nullptr));
	EXPECT_EQ(Recorded.size(), 1u);
	Tics(1);
	EXPECT_EQ(Recorded.size(), 2u);
	Tics(1);
	EXPECT_EQ(Recorded.size(), 2u);

	EXPECT_FALSE(T_RunScript(level, 257, nullptr));
	EXPECT_FALSE(T_RunScript(level, -1, nullptr));
	EXPECT_FALSE(T_RunScript(level, 2, nullptr)) << "no such child";
	thinker->Destroy();
	EXPECT_EQ(FraggleThinkerOf(level), nullptr);
	EXPECT_FALSE(T_RunScript(level, 1, nullptr));
}

// The level script's own statements run when the level starts; a script
// they start runs on the next tic, so a script written below the
// startscript that names it is found. One whose number is an expression is
// made only when the run reaches it, which the failed start ends first.
TEST_F(Thinker, TheLevelScriptStartsScriptsWrittenBelowIt)
{
	EXPECT_EQ(RunLevel("startscript(4);\nif (1) { startscript(5); }\nscript 4 { record(\"four\"); }\n"
					   "script 5 { record(\"five\"); }"),
		"");
	DFsScript* four = thinker->levelscript->children[4];
	ASSERT_NE(four, nullptr);
	EXPECT_EQ(thinker->runningscripts->next->script, thinker->levelscript->children[5]) << "the run keeps it";
	EXPECT_EQ(thinker->runningscripts->next->next->script, four);
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "five" }, { "four" } }));

	EXPECT_NE(RunLevel("startscript(6);\nscript 2 * 3 { record(\"six\"); }").find("script 6 not defined\n"),
		std::string::npos);
	EXPECT_EQ(thinker->levelscript->children[6], nullptr);
}

TEST_F(Thinker, DelaysEndOnTheirTic)
{
	RunLevel("script 1 { delay(35); record(35); }\nscript 2 { delay(0); record(0); }\n"
			 "script 3 { delay(1); record(1); }");
	for (int script = 1; script <= 3; script++) T_RunScript(level, script, nullptr);
	Tics(1);
	EXPECT_TRUE(Recorded.empty());
	Tics(1);
	std::vector<std::string> order;
	for (const auto& call : Recorded) order.push_back(call[0]);
	EXPECT_EQ(order, (std::vector<std::string>{ "0", "1" })) << "the newer wait is checked first";
	Recorded.clear();
	Tics(33);
	EXPECT_TRUE(Recorded.empty());
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "35" } }));
}

TEST_F(Thinker, TagAndScriptWaits)
{
	RunLevel("script 1 { tagwait(77); record(\"tag\"); }\n"
			 "script 2 { scriptwait(5); record(\"ended\"); }\n"
			 "script 3 { scriptwaitpre(5); record(\"started\"); }\n"
			 "script 5 { delay(3); }");
	T_RunScript(level, 1, nullptr);
	T_RunScript(level, 2, nullptr);
	T_RunScript(level, 3, nullptr);
	Tics(2);
	std::vector<std::string> order;
	for (const auto& call : Recorded) order.push_back(call[0]);
	EXPECT_EQ(order, (std::vector<std::string>{ "tag", "ended" })) << "no sector has tag 77; script 5 does not run";

	Recorded.clear();
	T_RunScript(level, 5, nullptr);
	T_RunScript(level, 2, nullptr);
	Tics(1); // script 5 starts its delay, script 2 its wait
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "started" } }));
	Tics(2);
	EXPECT_EQ(Recorded.size(), 1u);
	Tics(1); // the delay ends and script 5's run leaves the list before the wait is checked
	EXPECT_EQ(Recorded.back(), (std::vector<std::string>{ "ended" }));
}

TEST_F(Thinker, WaitingRunsKeepTheirOwnVariables)
{
	RunLevel("int shared = 0;\nscript 1 { int mine = shared; shared = shared + 1; delay(2); record(mine); }");
	T_RunScript(level, 1, nullptr);
	T_RunScript(level, 1, nullptr);
	Tics(1);
	DFsScript* script = thinker->levelscript->children[1];
	EXPECT_EQ(script->VariableForName("mine"), nullptr) << "suspended runs took their variables";
	Tics(2);
	std::vector<std::string> values;
	for (const auto& call : Recorded) values.push_back(call[0]);
	std::sort(values.begin(), values.end());
	EXPECT_EQ(values, (std::vector<std::string>{ "0", "1" }));
	EXPECT_EQ(script->VariableForName("mine"), nullptr);
}

TEST_F(Thinker, ErrorsOfResumedRunsAreReported)
{
	RunLevel("script 3 { record(nosuch); }\nscript 4 { \n\n record(1 / 0); }");
	T_RunScript(level, 3, nullptr);
	T_RunScript(level, 4, nullptr);
	PrintCapture capture;
	Tics(1);
	EXPECT_EQ(capture.Take(),
		"Script 4, line 2: divide by zero\n\nScript 3, line 0: unknown variable 'nosuch'\n\n");

	thinker->levelscript->children[3]->ParseScript(1000, thinker);
	EXPECT_EQ(capture.Take(), "script 3: trying to continue from point outside script!\n");
}

TEST_F(Thinker, Fpuke)
{
	RunLevel("script 2 { record(\"puked\"); }");
	AActor* pawn = kit->Place(Derive("FsPawn"), 0, 64, 64);
	AActor* saved = players[consoleplayer].mo;
	players[consoleplayer].mo = pawn;
	PrintCapture capture;
	testsupport::RunCommand("fpuke");
	EXPECT_EQ(capture.Take(), " fpuke <script>\n");

	netgame = true;
	testsupport::RunCommand("fpuke 2");
	netgame = false;
	EXPECT_EQ(capture.Take(), "fpuke is not available in a network game.\n");
	Tics(1);
	EXPECT_TRUE(Recorded.empty());

	testsupport::RunCommand("fpuke 2");
	testsupport::RunCommand("fpuke 9");
	EXPECT_EQ(capture.Take(), "");
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "puked" } }));
	EXPECT_EQ(thinker->levelscript->children[2]->trigger.Get(), pawn);
	players[consoleplayer].mo = saved;
}

TEST_F(Thinker, AWaitingRunSurvivesASavegame)
{
	RunLevel("int levelvar = 3;\nscript 1 { int mine = 42; delay(10); record(\"resumed\", mine, levelvar); }");
	T_RunScript(level, 1, nullptr);
	Tics(1);
	ASSERT_NE(thinker->runningscripts->next, nullptr);

	FDoomSerializer writer(level);
	ASSERT_TRUE(writer.OpenWriter());
	DObject* saved = thinker;
	Serialize(writer, "fs", saved, nullptr);
	const std::string text = writer.GetOutput();
	writer.Close();
	EXPECT_NE(text.find("\"save_point\""), std::string::npos);
	thinker->Destroy();
	ASSERT_EQ(FraggleThinkerOf(level), nullptr);

	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
	reader.ReadObjects(false);
	DObject* loadedObject = nullptr;
	Serialize(reader, "fs", loadedObject, nullptr);
	auto* loaded = dynamic_cast<DFraggleThinker*>(loadedObject);
	ASSERT_NE(loaded, nullptr);
	// The reader keeps only the thinkers that a list took back.
	level->Thinkers.Link(loaded, STAT_FSSCRIPTS);
	loaded->Level = level;
	reader.Close();
	loaded->PostSerialize();
	level->fragglethinker = loaded;
	AddBuiltins(loaded);
	thinker = loaded;

	Tics(9);
	EXPECT_TRUE(Recorded.empty());
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "resumed", "42", "3" } }));
	EXPECT_TRUE(T_RunScript(level, 1, nullptr)) << "the children came back";
}

TEST_F(Thinker, ABrokenSavedListIsCut)
{
	RunLevel("script 1 { delay(5); }");
	T_RunScript(level, 1, nullptr);
	T_RunScript(level, 1, nullptr);
	DRunningScript* first = thinker->runningscripts->next;
	DRunningScript* second = first->next;
	second->next = first;
	thinker->PostSerialize();
	EXPECT_EQ(second->next, nullptr);
	EXPECT_EQ(second->prev, first);
	Tics(1);
}

} // namespace
} // namespace fstest
