// Thinker rings, the per-tic run, moving thinkers between statnums and
// destroying a level's thinkers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "level/game_serializer.h"
#include "objects/thinker.h"
#include "../objects/gc_support.h"
#include "utility/engine_errors.h"
#include "level/level_locals.h"
#include "../objects/objects_support.h"
#include "scripting/vm/natives.h"
#include "console/printf.h"

namespace objectstest
{

// The collector tests' probe class, registered in this program too: the saved
// lists below need an object that is no thinker.
IMPLEMENT_CLASS(DGCProbe, false, true)
IMPLEMENT_POINTERS_START(DGCProbe)
	IMPLEMENT_POINTER(target)
	IMPLEMENT_POINTER(other)
IMPLEMENT_POINTERS_END

// What a test thinker does when it is started or ticked.
enum class Act
{
	None,
	SpawnOnTick,           // creates a fresh thinker at statnum 100
	DestroySelfOnStart,    // destroys itself in PostBeginPlay
	DestroyNextOnTick,     // destroys the thinker after it in its ring
	SpawnOnStart,          // creates a fresh thinker at statnum 100 in PostBeginPlay
	ThrowOnDestroy,        // raises a recoverable error when destroyed
	AbortOnDestroy,        // raises a script abort when destroyed
};

class DTestThinker : public DThinker
{
	DECLARE_CLASS(DTestThinker, DThinker)
public:
	static inline std::string log;

	static inline int postSerialized = 0;

	char name = '?';
	Act act = Act::None;

	void PostSerialize() override { postSerialized++; }

	void PostBeginPlay() override;
	void Tick() override;
	void OnDestroy() override
	{
		log += std::string("d") + name;
		DThinker::OnDestroy();
		if (act == Act::ThrowOnDestroy)
		{
			I_Error("boom");
		}
		if (act == Act::AbortOnDestroy)
		{
			NullParam("\"victim\"");
		}
	}
};
IMPLEMENT_CLASS(DTestThinker, false, false)

namespace
{

DTestThinker* Spawn(FLevelLocals& level, char name, int statnum, Act act = Act::None, bool justSpawned = true)
{
	auto* thinker = static_cast<DTestThinker*>(RUNTIME_CLASS(DTestThinker)->CreateNew());
	thinker->name = name;
	thinker->act = act;
	if (justSpawned)
	{
		thinker->Flags |= FlagJustSpawned;
	}
	level.Thinkers.Link(thinker, statnum);
	thinker->Level = &level;
	return thinker;
}

bool InRing(const FThinkerList& list, const DThinker* thinker)
{
	for (DThinker* node = list.GetHead(); node != nullptr && node != list.RingHead; node = node->ListNext)
	{
		if (node == thinker)
		{
			return true;
		}
	}
	return false;
}

std::string Names(const FThinkerList& list)
{
	std::string names;
	for (DThinker* node = list.GetHead(); node != nullptr && node != list.RingHead; node = node->ListNext)
	{
		names += static_cast<DTestThinker*>(node)->name;
	}
	return names;
}

} // namespace

void DTestThinker::PostBeginPlay()
{
	log += std::string("p") + name;
	if (act == Act::DestroySelfOnStart)
	{
		Destroy();
	}
	else if (act == Act::SpawnOnStart)
	{
		Spawn(*Level, name, StatnumDefault, Act::SpawnOnStart);
	}
}

void DTestThinker::Tick()
{
	log += std::string("t") + name;
	if (act == Act::SpawnOnTick)
	{
		Spawn(*Level, char(name + 1), StatnumDefault);
	}
	else if (act == Act::DestroyNextOnTick)
	{
		ListNext->Destroy();
	}
}

namespace
{

// The level whose lists the collector treats as roots, as the game's root
// marker does for the current level.
FLevelLocals* markedLevel = nullptr;
// A second level, for saves read into another level than they came from.
FLevelLocals* markedOther = nullptr;

class Thinkers : public RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		static bool registered = false;
		if (!registered)
		{
			GC::AddMarkerFunc([] {
				for (FLevelLocals* marked : { markedLevel, markedOther })
				{
					if (marked != nullptr)
					{
						marked->Thinkers.MarkRoots();
					}
				}
			});
			registered = true;
		}
		markedLevel = &level;
		DTestThinker::log.clear();
		ThinkCursor = nullptr;
	}

	void TearDown() override
	{
		level.Thinkers.NormalLists[StatnumTravel].DoDestroyThinkers();
		level.Thinkers.FreshLists[StatnumTravel].DoDestroyThinkers();
		level.Thinkers.NormalLists[StatnumPersistent].DoDestroyThinkers();
		level.Thinkers.FreshLists[StatnumPersistent].DoDestroyThinkers();
		level.Thinkers.DestroyAllThinkers(true);
		markedLevel = nullptr;
		ThinkCursor = nullptr;
		RegistryTest::TearDown();
	}

	FLevelLocals level;
};

TEST_F(Thinkers, RunTicksInStatnumOrderAndSpawnsOfTheTicRunInIt)
{
	// Each case spawns the thinkers in order (name, statnum, act, already ticked),
	// runs one tic and checks the calls and what the normal list of 100 holds.
	struct ThinkerSetup { char name; int statnum; Act act; bool ticked; };
	struct Case
	{
		const char* what;
		std::vector<ThinkerSetup> thinkers;
		const char* log;
		int ticked;
		const char* list100;
	};
	const Case cases[] = {
		{ "fresh thinkers start, then tick", { { 'A', 100, Act::None, false }, { 'B', 40, Act::None, false } },
			"pBtBpAtA", 2, "A" },
		{ "normal lists run before fresh ones", { { 'A', 100, Act::None, true }, { 'B', 40, Act::None, false } },
			"tApBtB", 2, "A" },
		{ "a thinker spawned in a tick runs in the same tic", { { 'A', 100, Act::SpawnOnTick, true } },
			"tApBtB", 2, "AB" },
		{ "a thinker destroyed by its PostBeginPlay is never ticked",
			{ { 'A', 100, Act::DestroySelfOnStart, false }, { 'B', 100, Act::None, false } }, "pAdApBtB", 1, "B" },
		{ "destroying the next thinker goes on with the one after",
			{ { 'A', 100, Act::DestroyNextOnTick, true }, { 'B', 100, Act::None, true }, { 'C', 100, Act::None, true } },
			"tAdBtC", 2, "AC" },
		{ "statnums below 32 are never ticked", { { 'A', 10, Act::None, false }, { 'B', 31, Act::None, true } }, "", 0, "" },
		{ "the last ticked statnum runs", { { 'A', 127, Act::None, true }, { 'B', 32, Act::None, true } }, "tBtA", 2, "" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		DTestThinker::log.clear();
		std::vector<DTestThinker*> spawned;
		for (const ThinkerSetup& s : c.thinkers)
		{
			spawned.push_back(Spawn(level, s.name, s.statnum, s.act, !s.ticked));
		}
		level.Thinkers.RunThinkers(&level);
		EXPECT_EQ(DTestThinker::log, c.log);
		EXPECT_EQ(FThinkerCollection::ThinkersTicked, c.ticked);
		EXPECT_EQ(Names(level.Thinkers.NormalLists[StatnumDefault]), c.list100);
		for (int i = FirstThinkingStatnum; i <= MaxStatnum; i++)
		{
			EXPECT_EQ(level.Thinkers.FreshLists[i].GetHead(), nullptr) << "statnum " << i;
		}
		for (DThinker* node = level.Thinkers.NormalLists[StatnumDefault].GetHead(); node != nullptr && node->ListNext != nullptr
			&& !(node->Flags & FlagSentinel); node = node->ListNext)
		{
			EXPECT_EQ(node->Flags & FlagJustSpawned, 0u);
		}
		level.Thinkers.DestroyAllThinkers(true);
		EXPECT_EQ(ThinkCursor, nullptr);
	}
}

TEST_F(Thinkers, AFreshThinkerThatAlreadyTickedIsAnError)
{
	auto* thinker = static_cast<DTestThinker*>(RUNTIME_CLASS(DTestThinker)->CreateNew());
	thinker->Level = &level;
	level.Thinkers.FreshLists[40].AddTail(thinker);
	try
	{
		level.Thinkers.RunThinkers(&level);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& err)
	{
		EXPECT_STREQ(err.GetMessage(), "There is a thinker in the fresh list that has already ticked.\n");
	}
	EXPECT_EQ(DTestThinker::log, "");
}

TEST_F(Thinkers, AThinkerDestroyedByItsStartIsVisitedButNotTicked)
{
	Spawn(level, 'A', StatnumDefault, Act::DestroySelfOnStart);
	Spawn(level, 'B', StatnumDefault);
	FThinkerCollection::ThinkersTicked = 0;
	FThinkerList& fresh = level.Thinkers.FreshLists[StatnumDefault];
	EXPECT_EQ(fresh.TickThinkers(&level.Thinkers.NormalLists[StatnumDefault]), 2);
	EXPECT_EQ(FThinkerCollection::ThinkersTicked, 1);
	EXPECT_EQ(DTestThinker::log, "pAdApBtB");
	EXPECT_EQ(Names(level.Thinkers.NormalLists[StatnumDefault]), "B");
	EXPECT_EQ(fresh.GetHead(), nullptr);
}

TEST_F(Thinkers, EndlessSpawningInPostBeginPlayStopsTheTic)
{
	Spawn(level, 'A', StatnumDefault, Act::SpawnOnStart);
	{
		PrintCapture capture;
		developer = 1;
		level.Thinkers.RunThinkers(&level);
		developer = 0;
		EXPECT_EQ(capture.Text(), "RunThinkers stopped after 1000 fresh-list passes\n");
	}
	// One started thinker per pass, each leaving the next in the fresh list.
	EXPECT_EQ(FThinkerCollection::ThinkersTicked, FThinkerCollection::MaxFreshPasses);
	ASSERT_NE(level.Thinkers.FreshLists[StatnumDefault].GetHead(), nullptr);
	EXPECT_EQ(level.Thinkers.FreshLists[StatnumDefault].GetHead(), level.Thinkers.FreshLists[StatnumDefault].GetTail());
	// The one left over starts in the next tic.
	DTestThinker* left = static_cast<DTestThinker*>(level.Thinkers.FreshLists[StatnumDefault].GetHead());
	left->act = Act::None;
	level.Thinkers.RunThinkers(&level);
	EXPECT_TRUE(InRing(level.Thinkers.NormalLists[StatnumDefault], left));
	EXPECT_EQ(left->Flags & FlagJustSpawned, 0u);
}

TEST_F(Thinkers, ChangeStatNumClampsAndChoosesTheList)
{
	struct Case { bool justSpawned; int statnum; bool fresh; int list; bool keepsJustSpawned; };
	const Case cases[] = {
		{ false, 200, false, 127, false },
		{ true, 200, true, 127, true },
		{ true, -1, true, 127, true },
		{ false, -1, false, 127, false },
		{ true, 127, true, 127, true },
		{ true, 40, true, 40, true },
		{ true, 32, true, 32, true },
		{ true, 31, false, 31, false },
		{ true, 4, false, 4, true },
		{ true, 3, false, 3, false },
		{ false, 4, false, 4, false },
		{ true, 0, false, 0, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "statnum " << c.statnum << (c.justSpawned ? " just spawned" : ""));
		DTestThinker* thinker = Spawn(level, 'A', 50, Act::None, false);
		DTestThinker* other = Spawn(level, 'B', 50, Act::None, false);
		if (c.justSpawned)
		{
			thinker->Flags |= FlagJustSpawned;
		}
		thinker->ChangeStatNum(c.statnum);
		const FThinkerList& target = c.fresh ? level.Thinkers.FreshLists[c.list] : level.Thinkers.NormalLists[c.list];
		EXPECT_TRUE(InRing(target, thinker));
		EXPECT_EQ(level.FirstThinker(c.statnum), thinker);
		EXPECT_EQ(level.FirstThinker(c.list), thinker);
		EXPECT_EQ((thinker->Flags & FlagJustSpawned) != 0, c.keepsJustSpawned);
		EXPECT_EQ(Names(level.Thinkers.NormalLists[50]), "B");
		thinker->Destroy();
		other->Destroy();
		for (int i = 0; i <= MaxStatnum; i++)
		{
			EXPECT_EQ(level.FirstThinker(i), nullptr) << "statnum " << i;
		}
	}
}

TEST_F(Thinkers, RingsKeepOrderThroughRemoval)
{
	struct Case { const char* remove; const char* left; };
	const Case cases[] = {
		{ "", "ABCD" }, { "A", "BCD" }, { "D", "ABC" }, { "BC", "AD" }, { "ABCD", "" }, { "CA", "BD" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.remove);
		DTestThinker* made[4];
		for (int i = 0; i < 4; i++)
		{
			made[i] = Spawn(level, char('A' + i), 60, Act::None, false);
		}
		for (const char* r = c.remove; *r != '\0'; r++)
		{
			made[*r - 'A']->Remove();
			EXPECT_EQ(made[*r - 'A']->ListNext, nullptr);
			EXPECT_EQ(made[*r - 'A']->ListPrev, nullptr);
			made[*r - 'A']->Remove();
		}
		const FThinkerList& list = level.Thinkers.NormalLists[60];
		EXPECT_EQ(Names(list), c.left);
		std::string backwards;
		for (DThinker* node = list.GetTail(); node != nullptr && node != list.RingHead; node = node->ListPrev)
		{
			backwards.insert(backwards.begin(), static_cast<DTestThinker*>(node)->name);
		}
		EXPECT_EQ(backwards, c.left);
		for (DTestThinker* thinker : made)
		{
			thinker->Destroy();
		}
		EXPECT_EQ(list.GetHead(), nullptr);
	}
}

// The names of a ring walked one way, each step checked against the way
// back; a cut ring ends in "!" instead of walking for ever.
std::string WalkRing(const FThinkerList& list, bool forwards)
{
	std::string names;
	DThinker* node = list.RingHead;
	for (int steps = 0; node != nullptr && steps < 64; steps++)
	{
		DThinker* step = forwards ? node->ListNext : node->ListPrev;
		if (step == nullptr || (forwards ? step->ListPrev : step->ListNext) != node)
		{
			return names + "!";
		}
		if (step == list.RingHead)
		{
			return names;
		}
		names.insert(forwards ? names.end() : names.begin(), static_cast<DTestThinker*>(step)->name);
		node = step;
	}
	return names + "!";
}

// A respawned player's new body takes the old one's place in every object's
// pointers (and a morph's in the same way); the old body's neighbours must
// keep their ring, and the new body its own.
TEST_F(Thinkers, PointerSubstitutionLeavesTheRingsWhole)
{
	Spawn(level, 'A', StatnumDefault, Act::None, false);
	DTestThinker* old = Spawn(level, 'B', StatnumDefault, Act::None, false);
	Spawn(level, 'C', StatnumDefault, Act::None, false);
	DTestThinker* replacement = Spawn(level, 'D', StatnumDefault, Act::None, true);
	for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		object->PointerSubstitution(old, replacement, false);
	}
	const FThinkerList& normal = level.Thinkers.NormalLists[StatnumDefault];
	const FThinkerList& fresh = level.Thinkers.FreshLists[StatnumDefault];
	EXPECT_EQ(WalkRing(normal, true), "ABC");
	EXPECT_EQ(WalkRing(normal, false), "ABC");
	EXPECT_EQ(WalkRing(fresh, true), "D");
	EXPECT_EQ(WalkRing(fresh, false), "D");
	// The collector still reaches every thinker of a ring from its sentinel.
	GC::FullGC();
	EXPECT_EQ(WalkRing(normal, true), "ABC");
	EXPECT_EQ(old->Flags & FlagDestroyed, 0u);
}

TEST_F(Thinkers, DestroyAllThinkersGoesOnPastAFailureAndSparesTravellers)
{
	Spawn(level, 'A', 100, Act::None, false);
	Spawn(level, 'B', 100, Act::ThrowOnDestroy, false);
	Spawn(level, 'C', 100, Act::None, true);
	Spawn(level, 'D', 0, Act::None, false);
	DTestThinker* travelling = Spawn(level, 'E', StatnumTravel, Act::None, true);
	DTestThinker* persistent = Spawn(level, 'F', StatnumPersistent, Act::None, false);
	Spawn(level, 'G', 127, Act::None, false);
	{
		PrintCapture capture;
		try
		{
			level.Thinkers.DestroyAllThinkers(true);
			FAIL() << "no error";
		}
		catch (const CRecoverableError& err)
		{
			EXPECT_STREQ(err.GetMessage(), "DestroyAllThinkers failed");
		}
		EXPECT_EQ(capture.text, "Error in DestroyThinkers: boom\n");
		EXPECT_EQ(capture.levels, std::vector<int>{ 1224 });
	}
	// Statnum order, normal list before fresh list, the failure in between.
	EXPECT_EQ(DTestThinker::log, "dDdAdBdCdG");
	EXPECT_EQ(travelling->Flags & FlagDestroyed, 0u);
	EXPECT_EQ(persistent->Flags & FlagDestroyed, 0u);
	EXPECT_EQ(level.FirstThinker(StatnumTravel), travelling);
	EXPECT_EQ(level.FirstThinker(StatnumPersistent), persistent);
	for (int statnum : { 0, 100, 127 })
	{
		EXPECT_EQ(level.FirstThinker(statnum), nullptr) << statnum;
	}
}

TEST_F(Thinkers, AThinkerWhoseDestructionFailsIsLeftToTheCollector)
{
	DTestThinker* failing = Spawn(level, 'B', 100, Act::ThrowOnDestroy, false);
	DTestThinker* next = Spawn(level, 'C', 100, Act::None, false);
	FThinkerList& list = level.Thinkers.NormalLists[100];
	{
		PrintCapture capture;
		EXPECT_TRUE(list.DoDestroyThinkers());
		EXPECT_EQ(capture.levels.size(), 1u);
	}
	EXPECT_EQ(list.RingHead, nullptr);
	// Still allocated (the address sanitizer checks these reads) and dead.
	EXPECT_NE(failing->Flags & FlagDestroyed, 0u);
	EXPECT_EQ(failing->Flags & FlagDeleteOk, 0u);
	EXPECT_EQ(failing->ListNext, nullptr);
	EXPECT_NE(next->Flags & FlagDestroyed, 0u);
	failing->act = Act::None;
	EXPECT_FALSE(list.DoDestroyThinkers());
	// A script abort is reported with its message and trace, and the thinker
	// is likewise left to the collector.
	DTestThinker* aborting = Spawn(level, 'E', 100, Act::AbortOnDestroy, false);
	{
		PrintCapture capture;
		EXPECT_TRUE(list.DoDestroyThinkers());
		ASSERT_GE(capture.levels.size(), 2u);
		EXPECT_EQ(capture.levels[0], 2);
		EXPECT_EQ(capture.levels[1], 1224);
		EXPECT_EQ(capture.text.rfind("VM exception in DestroyThinkers:\n", 0), 0u) << capture.text;
		EXPECT_NE(capture.text.find("In function parameter \"victim\"\n"), std::string::npos) << capture.text;
	}
	EXPECT_NE(aborting->Flags & FlagDestroyed, 0u);
	EXPECT_EQ(aborting->Flags & FlagDeleteOk, 0u);
	aborting->act = Act::None;
	Spawn(level, 'D', 100, Act::ThrowOnDestroy, false);
	EXPECT_THROW(list.DestroyThinkers(), CRecoverableError);
}

TEST_F(Thinkers, MarkedRootsKeepEveryLinkedThinkerAlive)
{
	DTestThinker* normal = Spawn(level, 'A', 70, Act::None, false);
	DTestThinker* fresh = Spawn(level, 'B', 70, Act::None, true);
	DTestThinker* extra = static_cast<DTestThinker*>(RUNTIME_CLASS(DTestThinker)->CreateNew());
	level.Thinkers.NormalLists[StatnumAll].AddTail(extra);
	GC::FullGC();
	// Under the address sanitizer a freed thinker would fail these reads.
	EXPECT_EQ(level.Thinkers.NormalLists[70].GetHead(), normal);
	EXPECT_EQ(level.Thinkers.FreshLists[70].GetHead(), fresh);
	EXPECT_EQ(level.Thinkers.NormalLists[StatnumAll].GetHead(), extra);
	EXPECT_EQ(normal->Flags & FlagDestroyed, 0u);
	level.Thinkers.DestroyAllThinkers(true);
	EXPECT_EQ(level.Thinkers.NormalLists[StatnumAll].RingHead, nullptr);
}


TEST_F(Thinkers, SavedListsComeBackInTheirStatnums)
{
	Spawn(level, 'A', 100, Act::None, false);
	Spawn(level, 'B', 100, Act::None, true);
	Spawn(level, 'C', StatnumPersistent, Act::None, false);
	Spawn(level, 'D', 40, Act::None, false);
	Spawn(level, 'E', 40, Act::None, false);
	FDoomSerializer writer(&level);
	writer.OpenWriter();
	level.Thinkers.SerializeThinkers(writer, false);
	const std::string json = writer.GetOutput();
	writer.Close();

	struct Case { bool hubLoad; int persistent; int restored; };
	const Case cases[] = { { false, 1, 5 }, { true, 0, 4 } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.hubLoad ? "hub load" : "full load");
		FLevelLocals other;
		markedOther = &other;
		DTestThinker::postSerialized = 0;
		FDoomSerializer reader(&other);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		other.Thinkers.SerializeThinkers(reader, c.hubLoad);
		reader.Close();
		EXPECT_EQ(DTestThinker::postSerialized, c.restored);
		auto count = [](const FThinkerList& list) {
			int n = 0;
			for (DThinker* node = list.GetHead(); node != nullptr && node != list.RingHead; node = node->ListNext)
			{
				n++;
			}
			return n;
		};
		EXPECT_EQ(count(other.Thinkers.NormalLists[100]), 1);
		EXPECT_EQ(count(other.Thinkers.FreshLists[100]), 1);
		ASSERT_NE(other.Thinkers.FreshLists[100].GetHead(), nullptr);
		EXPECT_NE(other.Thinkers.FreshLists[100].GetHead()->Flags & FlagJustSpawned, 0u);
		EXPECT_EQ(count(other.Thinkers.NormalLists[40]), 2);
		EXPECT_EQ(count(other.Thinkers.NormalLists[StatnumPersistent]), c.persistent);
		// Restored thinkers belong to the level that read them, and can move.
		DThinker* moved = other.Thinkers.NormalLists[40].GetHead();
		ASSERT_NE(moved, nullptr);
		EXPECT_EQ(moved->Level, &other);
		moved->ChangeStatNum(50);
		EXPECT_EQ(other.FirstThinker(50), moved);
		other.Thinkers.NormalLists[StatnumPersistent].DoDestroyThinkers();
		other.Thinkers.DestroyAllThinkers(true);
		markedOther = nullptr;
	}
}

TEST_F(Thinkers, ASavedListEntryThatIsNoThinkerIsSkipped)
{
	DGCProbe* probe = new DGCProbe;
	Spawn(level, 'A', 60, Act::None, false);
	FDoomSerializer writer(&level);
	writer.OpenWriter();
	writer.BeginArray("thinkers");
	for (int i = 0; i <= MaxStatnum; i++)
	{
		writer.BeginArray(nullptr);
		if (i == 60)
		{
			DObject* object = probe;
			Serialize(writer, nullptr, object, nullptr);
			level.Thinkers.NormalLists[60].SaveList(writer);
		}
		writer.EndArray();
	}
	writer.EndArray();
	const std::string json = writer.GetOutput();
	writer.Close();

	FLevelLocals other;
	markedOther = &other;
	DTestThinker::postSerialized = 0;
	{
		PrintCapture capture;
		FDoomSerializer reader(&other);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		other.Thinkers.SerializeThinkers(reader, false);
		EXPECT_EQ(reader.mErrors, 1);
		EXPECT_THROW(reader.Close(), CRecoverableError);
		EXPECT_NE(capture.Text().find("is not a thinker"), std::string::npos);
	}
	EXPECT_EQ(DTestThinker::postSerialized, 1);
	ASSERT_NE(other.Thinkers.NormalLists[60].GetHead(), nullptr);
	EXPECT_EQ(other.Thinkers.NormalLists[60].GetHead(), other.Thinkers.NormalLists[60].GetTail());
	other.Thinkers.DestroyAllThinkers(true);
	markedOther = nullptr;
}

} // namespace
} // namespace objectstest
