// Finding thinkers of a class by walking a level's rings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/actor.h"
#include "objects/garbage_collector.h"
#include "objects/thinker.h"
#include "level/level_locals.h"
#include "../objects/objects_support.h"
#include "objects/thinker_iterator.h"
#include "objects/thinker_profile.h"
#include "console/dispatch.h"
#include "world/states.h"
#include "world/world_state.h"
#include "utility/stats.h"

namespace objectstest
{

class DNamedThinker : public DThinker
{
	DECLARE_CLASS(DNamedThinker, DThinker)
public:
	char name = '?';
};
IMPLEMENT_CLASS(DNamedThinker, false, false)

class ANamedActor : public AActor
{
	DECLARE_CLASS(ANamedActor, AActor)
public:
	char name = '?';
	// The actor's own tick moves a placed actor; these actors are in no map.
	void Tick() override {}
};
IMPLEMENT_CLASS(ANamedActor, false, false)

namespace
{

FLevelLocals* iteratedLevel = nullptr;

char NameOf(DThinker* thinker)
{
	if (thinker == nullptr)
	{
		return '-';
	}
	if (thinker->IsKindOf(RUNTIME_CLASS(DNamedThinker)))
	{
		return static_cast<DNamedThinker*>(thinker)->name;
	}
	if (thinker->IsKindOf(RUNTIME_CLASS(ANamedActor)))
	{
		return static_cast<ANamedActor*>(thinker)->name;
	}
	return '*';
}

class ThinkerIteration : public RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		static bool registered = false;
		if (!registered)
		{
			GC::AddMarkerFunc([] {
				if (iteratedLevel != nullptr)
				{
					iteratedLevel->Thinkers.MarkRoots();
				}
			});
			registered = true;
		}
		iteratedLevel = &level;
	}

	void TearDown() override
	{
		level.Thinkers.DestroyAllThinkers(true);
		iteratedLevel = nullptr;
		RegistryTest::TearDown();
	}

	template <class T>
	T* Spawn(char name, int statnum, bool fresh = false)
	{
		auto* thinker = static_cast<T*>(RUNTIME_CLASS(T)->CreateNew());
		thinker->name = name;
		if (fresh)
		{
			thinker->Flags |= FlagJustSpawned;
		}
		level.Thinkers.Link(thinker, statnum);
		thinker->Level = &level;
		return thinker;
	}

	// The names of n successive Next calls, '-' for null.
	static std::string Walk(FThinkerIterator& it, int n, bool exact = false)
	{
		std::string names;
		for (int i = 0; i < n; i++)
		{
			names += NameOf(it.Next(exact));
		}
		return names;
	}

	FLevelLocals level;
};

TEST_F(ThinkerIteration, YieldsNormalThenFreshListThenStartsOver)
{
	Spawn<DNamedThinker>('a', 40);
	Spawn<DNamedThinker>('b', 40);
	Spawn<DNamedThinker>('c', 40, true);
	Spawn<DNamedThinker>('x', 41);
	Spawn<DNamedThinker>('y', 10);

	struct Case
	{
		int statnum;
		std::string expected;
	};
	const std::vector<Case> cases = {
		{ 40, "abc-abc-" },
		{ 41, "x-x-" },
		{ 10, "y-y-" },
		{ 50, "--" },
		// Every ticked statnum in ascending order, never those below 32.
		{ StatnumAll, "abcx-abcx-" },
		{ -1, "abcx-" },
		{ 300, "abcx-" },
	};
	for (const auto& c : cases)
	{
		FThinkerIterator it(&level, RUNTIME_CLASS(DNamedThinker), c.statnum);
		EXPECT_EQ(Walk(it, int(c.expected.size())), c.expected) << "statnum " << c.statnum;
	}
}

TEST_F(ThinkerIteration, ExactMatchSkipsSubclassesAndNullClassFindsNothing)
{
	auto* plain = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	level.Thinkers.Link(plain, 40);
	plain->Level = &level;
	Spawn<ANamedActor>('s', 40);
	Spawn<DNamedThinker>('t', 40);

	struct Case
	{
		const PClass* type;
		bool exact;
		std::string expected;
	};
	const std::vector<Case> cases = {
		{ RUNTIME_CLASS(AActor), false, "*s-" },
		{ RUNTIME_CLASS(AActor), true, "*-" },
		{ RUNTIME_CLASS(ANamedActor), true, "s-" },
		{ RUNTIME_CLASS(DThinker), false, "*st-" },
		{ RUNTIME_CLASS(DThinker), true, "-" },
		{ nullptr, false, "--" },
	};
	for (const auto& c : cases)
	{
		FThinkerIterator it(&level, c.type, 40);
		EXPECT_EQ(Walk(it, int(c.expected.size()), c.exact), c.expected)
			<< (c.type != nullptr ? c.type->TypeName() : "null") << (c.exact ? " exact" : "");
	}
}

// One walk meets a class again after passing or refusing it, and exact and
// inexact calls may take turns on it.
TEST_F(ThinkerIteration, OneWalkMixingClassesAndExactCallsFindsEachMatch)
{
	const auto spawnPlainActor = [this] {
		auto* plain = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		level.Thinkers.Link(plain, 40);
		plain->Level = &level;
	};
	Spawn<ANamedActor>('s', 40);
	Spawn<ANamedActor>('u', 40);
	spawnPlainActor();
	Spawn<DNamedThinker>('t', 40);
	Spawn<DNamedThinker>('w', 40);
	Spawn<ANamedActor>('x', 40);
	spawnPlainActor();

	FThinkerIterator it(&level, RUNTIME_CLASS(AActor), 40);
	std::string names;
	for (const bool exact : { false, true, false, true, false })
	{
		names += NameOf(it.Next(exact));
	}
	EXPECT_EQ(names, "s*x*-");
}

// A walk remembers the classes its filter passed by their addresses in a
// small table; more classes than it has slots, met in a mixed order, share
// slots, and none may pass for another that shares its slot.
TEST_F(ThinkerIteration, ManyMixedClassesPassOrFailEachOnItsOwn)
{
	constexpr int ClassesOfEach = 150;
	std::vector<PClass*> actors, thinkers;
	for (int i = 0; i < ClassesOfEach; i++)
	{
		const std::string index = std::to_string(i);
		actors.push_back(RUNTIME_CLASS(ANamedActor)->CreateDerivedClass(
			FName(("WalkedActor" + index).c_str()), RUNTIME_CLASS(ANamedActor)->InstanceSize));
		thinkers.push_back(RUNTIME_CLASS(DNamedThinker)->CreateDerivedClass(
			FName(("WalkedThinker" + index).c_str()), RUNTIME_CLASS(DNamedThinker)->InstanceSize));
	}
	// Each class three times, far apart, with the other kind in between:
	// 'A' for actors, 't' for plain thinkers.
	std::string expected;
	for (int round = 0; round < 3; round++)
	{
		for (int i = 0; i < ClassesOfEach; i++)
		{
			const int which = (i * 37 + round * 11) % ClassesOfEach;
			auto* actor = static_cast<ANamedActor*>(actors[unsigned(which)]->CreateNew());
			actor->name = 'A';
			level.Thinkers.Link(actor, 40);
			actor->Level = &level;
			auto* thinker = static_cast<DNamedThinker*>(thinkers[unsigned((which * 7 + 3) % ClassesOfEach)]->CreateNew());
			thinker->name = 't';
			level.Thinkers.Link(thinker, 40);
			thinker->Level = &level;
			expected += 'A';
		}
	}

	struct Case
	{
		const PClass* type;
		char kind;
	};
	for (const Case& c : { Case { RUNTIME_CLASS(AActor), 'A' }, Case { RUNTIME_CLASS(DNamedThinker), 't' } })
	{
		FThinkerIterator it(&level, c.type, 40);
		std::string names;
		while (DThinker* thinker = it.Next())
		{
			names += NameOf(thinker);
		}
		EXPECT_EQ(names, std::string(expected.size(), c.kind)) << c.type->TypeName();
	}
	// One class of the many: only its own three thinkers pass.
	FThinkerIterator one(&level, actors[5], 40);
	EXPECT_EQ(Walk(one, 4), "AAA-");
}

TEST_F(ThinkerIteration, ContinuesAfterPreviousOrRestartsWhenItEndsTheRing)
{
	auto* a = Spawn<DNamedThinker>('a', 40);
	auto* b = Spawn<DNamedThinker>('b', 40);
	auto* c = Spawn<DNamedThinker>('c', 40);
	auto* f = Spawn<DNamedThinker>('f', 40, true);

	struct Case
	{
		DThinker* previous;
		std::string expected;
	};
	const std::vector<Case> cases = {
		{ nullptr, "abcf-" },
		{ a, "bcf-" },
		{ b, "cf-" },
		// The last of a ring leads to its sentinel, so the walk starts over.
		{ c, "abcf-" },
		{ f, "abcf-" },
	};
	for (const auto& k : cases)
	{
		FThinkerIterator it(&level, RUNTIME_CLASS(DNamedThinker), 40, k.previous);
		EXPECT_EQ(Walk(it, int(k.expected.size())), k.expected) << "after " << NameOf(k.previous);
	}
}

TEST_F(ThinkerIteration, SurvivesDestroyingOrMovingWhatItReturned)
{
	for (int statnum = 40; statnum <= 41; statnum++)
	{
		Spawn<DNamedThinker>(char('a' + 3 * (statnum - 40)), statnum);
		Spawn<DNamedThinker>(char('b' + 3 * (statnum - 40)), statnum);
		Spawn<DNamedThinker>(char('c' + 3 * (statnum - 40)), statnum);
	}

	// Destroying each returned thinker still yields all of them.
	{
		FThinkerIterator it(&level, RUNTIME_CLASS(DNamedThinker), 40);
		std::string names;
		while (DThinker* thinker = it.Next())
		{
			names += NameOf(thinker);
			thinker->Destroy();
		}
		EXPECT_EQ(names, "abc");
		EXPECT_EQ(level.Thinkers.FirstThinker(40), nullptr);
	}
	// Moving each returned thinker to a later statnum in the all-statnum walk
	// meets it again there, after the thinkers already in that list.
	{
		FThinkerIterator it(&level, RUNTIME_CLASS(DNamedThinker), StatnumAll);
		DThinker* first = it.Next();
		ASSERT_EQ(NameOf(first), 'd');
		first->ChangeStatNum(42);
		EXPECT_EQ(Walk(it, 4), "efd-");
	}
	// The thinker held for the next call, destroyed meanwhile, is still
	// returned, and the walk of its list ends there.
	{
		Spawn<DNamedThinker>('p', 43);
		DThinker* held = Spawn<DNamedThinker>('q', 43);
		Spawn<DNamedThinker>('r', 43);
		FThinkerIterator it(&level, RUNTIME_CLASS(DNamedThinker), 43);
		ASSERT_EQ(NameOf(it.Next()), 'p');
		held->Destroy();
		EXPECT_EQ(Walk(it, 2), "q-");
	}
}

TEST_F(ThinkerIteration, ReinitRestartsInTheStatnumReachedAndSeesNewThinkers)
{
	Spawn<DNamedThinker>('a', 40);
	Spawn<DNamedThinker>('b', 60);

	FThinkerIterator all(&level, RUNTIME_CLASS(DNamedThinker), StatnumAll);
	EXPECT_EQ(Walk(all, 2), "ab");
	all.Reinit();
	// Restarted in statnum 60, not at 32, so 'a' comes only after the wrap.
	EXPECT_EQ(Walk(all, 4), "b-ab");

	TThinkerIterator<DNamedThinker> typed(&level, 70);
	EXPECT_EQ(typed.Next(), nullptr);
	DNamedThinker* late = Spawn<DNamedThinker>('z', 70);
	typed.Reinit();
	EXPECT_EQ(typed.Next(), late);
	EXPECT_EQ(typed.Next(), nullptr);
}

TEST_F(ThinkerIteration, LevelWhoseListsWereNeverUsedYieldsNothing)
{
	FLevelLocals empty;
	for (int statnum : { 10, 40, int(StatnumAll) })
	{
		FThinkerIterator it(&empty, RUNTIME_CLASS(DThinker), statnum);
		EXPECT_EQ(it.Next(), nullptr) << statnum;
		EXPECT_EQ(it.Next(), nullptr) << statnum;
	}
}

// Runs a console command as in a level; during start-up commands wait.
void Command(const char* text)
{
	const gamestate_t saved = gamestate;
	gamestate = GS_LEVEL;
	C_DoCommand(text);
	gamestate = saved;
}

const std::string ProfileUsage =
	"Usage: profilethinkers [+|-][t|a|#|c] [limit]\n"
	"       profilethinkers [1..8] [limit]\n\nSorting modes:\n"
	"\x1cKc +c 1  \x1c-actor class, ascending\n"
	"\x1cK  -c 2  \x1c-actor class, descending\n"
	"\x1cK# +# 3  \x1c-number of calls, ascending\n"
	"\x1cK  -# 4  \x1c-number of calls, descending\n"
	"\x1cKa +a 5  \x1c-average time, ascending\n"
	"\x1cK  -a 6  \x1c-average time, descending\n"
	"\x1cKt +t 7  \x1c-total time, ascending\n"
	"\x1cK  -t 8  \x1c-total time, descending\n";

TEST_F(ThinkerIteration, ProfileCommandSetsModeAndLimitOrPrintsUsage)
{
	struct Case
	{
		const char* command;
		int mode;
		int limit;
		bool usage;
	};
	const std::vector<Case> cases = {
		{ "profilethinkers", 9, 9, true },
		{ "profilethinkers t 1 2", 9, 9, true },
		{ "profilethinkers c", 1, 0, false },
		{ "profilethinkers -c 3", 2, 3, false },
		{ "profilethinkers +#", 3, 0, false },
		{ "profilethinkers -#", 4, 0, false },
		{ "profilethinkers a", 5, 0, false },
		{ "profilethinkers -a", 6, 0, false },
		{ "profilethinkers +t", 7, 0, false },
		{ "profilethinkers -t 10", 8, 10, false },
		{ "profilethinkers 6 -1", 6, -1, false },
		{ "profilethinkers x", 0, 0, false },
	};
	for (const auto& c : cases)
	{
		ProfileMode = 9;
		ProfileLimit = 9;
		PrintCapture capture;
		Command(c.command);
		EXPECT_EQ(ProfileMode, c.mode) << c.command;
		EXPECT_EQ(ProfileLimit, c.limit) << c.command;
		EXPECT_EQ(capture.Text(), c.usage ? ProfileUsage : "") << c.command;
	}
	ProfileMode = 0;
	ProfileLimit = 0;
}

// The rows of a printed profile: class names and call counts, colours cut.
std::string ProfileRows(const std::string& printed)
{
	std::string rows;
	size_t line = printed.find("--------------------\n");
	if (line == std::string::npos)
	{
		return "none";
	}
	line += 21;
	while (line < printed.size())
	{
		size_t end = printed.find('\n', line);
		std::string text = printed.substr(line, end - line);
		size_t callsAt = text.find('\x1c', text.find('\x1c', text.find('\x1c') + 1) + 1);
		size_t nameAt = text.rfind('\x1c');
		rows += std::to_string(std::stoi(text.substr(callsAt + 2, nameAt - callsAt - 2))) + " "
			+ text.substr(nameAt + 2) + ";";
		line = end + 1;
	}
	return rows;
}

TEST_F(ThinkerIteration, ProfiledTicCountsCallsPerClassForOneTic)
{
	for (int i = 0; i < 3; i++)
	{
		Spawn<DNamedThinker>('a', 40);
	}
	Spawn<ANamedActor>('s', 41);
	Spawn<ANamedActor>('t', 41, true);

	struct Case
	{
		const char* command;
		std::string rows;
	};
	const std::vector<Case> cases = {
		{ "profilethinkers -#", "3 NamedThinker;2 NamedActor;" },
		{ "profilethinkers 3", "2 NamedActor;3 NamedThinker;" },
		{ "profilethinkers c 1", "2 NamedActor;" },
		{ "profilethinkers -c -1", "3 NamedThinker;2 NamedActor;" },
		{ "profilethinkers x", "none" },
	};
	for (const auto& c : cases)
	{
		Command(c.command);
		PrintCapture capture;
		level.Thinkers.RunThinkers(&level);
		EXPECT_EQ(ProfileRows(capture.Text()), c.rows) << c.command;
		EXPECT_EQ(ProfileMode, 0) << c.command;
		// Profiling covers one tic only.
		PrintCapture next;
		level.Thinkers.RunThinkers(&level);
		EXPECT_EQ(next.Text(), "") << c.command;
	}
	ProfileLimit = 0;
}

TEST_F(ThinkerIteration, ThinkPageCountsTheThinkersOfTheLastRun)
{
	FStat* page = FStat::FindStat("think");
	ASSERT_NE(page, nullptr);
	// The page whose being up turns the timing of actions on.
	EXPECT_EQ(ActionStatisticsPage, page);
	struct Case
	{
		int spawned;
		const char* counted;
	};
	// Statnum 10 is never ticked, so its thinker is never counted.
	const std::vector<Case> cases = {
		{ 0, " ms - 0 thinkers, Action = " },
		{ 2, " ms - 2 thinkers, Action = " },
		{ 1, " ms - 3 thinkers, Action = " },
	};
	Spawn<DNamedThinker>('z', 10);
	for (const auto& c : cases)
	{
		for (int i = 0; i < c.spawned; i++)
		{
			Spawn<DNamedThinker>('a', 40, true);
		}
		level.Thinkers.RunThinkers(&level);
		std::string text = page->GetStats().GetChars();
		EXPECT_EQ(text.rfind("Think time = ", 0), 0u) << text;
		EXPECT_NE(text.find(c.counted), std::string::npos) << text;
		EXPECT_EQ(text.substr(text.size() - 3), " ms") << text;
	}
}

} // namespace
} // namespace objectstest
