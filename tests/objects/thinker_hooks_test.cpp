// The thinker core with the level's hooks filled by fakes, or left unset as
// in a program without the game: a fake level is a bare thinker collection,
// since the object runtime reaches a level only through ThinkerLevelHooks.
#include <gtest/gtest.h>

#include <string>

#include "objects/serializer.h"
#include "objects/thinker.h"
#include "objects/thinker_iterator.h"
#include "objects_support.h"
#include "utility/engine_errors.h"

namespace objectstest
{

class DHookThinker : public DThinker
{
	DECLARE_CLASS(DHookThinker, DThinker)
public:
	static inline std::string log;

	char name = '?';

	void Tick() override { log += name; }
};
IMPLEMENT_CLASS(DHookThinker, false, false)

namespace
{

FLevelLocals* AsLevel(FThinkerCollection& lists)
{
	return reinterpret_cast<FLevelLocals*>(&lists);
}

FThinkerCollection* ListsOf(FLevelLocals* level)
{
	return reinterpret_cast<FThinkerCollection*>(level);
}

// The collection whose thinkers the collector keeps, as the game's root
// marker keeps the current level's.
FThinkerCollection* markedLists = nullptr;

// What the fake tic hooks saw.
struct TicRecord
{
	FLevelLocals* beginLevel = nullptr;
	bool endLights = false;
	bool endProfiling = true;
	bool lightsToReport = false;
};
TicRecord tic;

class ThinkerHooks : public RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		saved = ThinkerLevelHooks;
		ThinkerLevelHooks = ThinkerLevelCallbacks();
		static bool registered = false;
		if (!registered)
		{
			GC::AddMarkerFunc([] {
				if (markedLists != nullptr)
				{
					markedLists->MarkRoots();
				}
			});
			registered = true;
		}
		markedLists = &lists;
		DHookThinker::log.clear();
		tic = TicRecord();
	}

	void TearDown() override
	{
		lists.DestroyAllThinkers(true);
		markedLists = nullptr;
		ThinkCursor = nullptr;
		ThinkerLevelHooks = saved;
		RegistryTest::TearDown();
	}

	DHookThinker* Spawn(char name, int statnum)
	{
		auto* thinker = static_cast<DHookThinker*>(RUNTIME_CLASS(DHookThinker)->CreateNew());
		thinker->name = name;
		thinker->Level = AsLevel(lists);
		lists.Link(thinker, statnum);
		return thinker;
	}

	static void InstallTicHooks()
	{
		ThinkerLevelHooks.BeginTic = [](FLevelLocals* level) {
			DHookThinker::log += '[';
			tic.beginLevel = level;
			return tic.lightsToReport;
		};
		ThinkerLevelHooks.EndTic = [](FLevelLocals*, bool lightsActive, bool profiling) {
			DHookThinker::log += ']';
			tic.endLights = lightsActive;
			tic.endProfiling = profiling;
		};
	}

	ThinkerLevelCallbacks saved;
	FThinkerCollection lists;
};

TEST_F(ThinkerHooks, ATicCallsTheLevelAroundItsThinkers)
{
	struct Case
	{
		const char* what;
		bool hooks;
		bool withLevel;
		bool lights;
		const char* log;
	};
	const Case cases[] = {
		{ "lights on", true, true, true, "[AB]" },
		{ "lights off", true, true, false, "[AB]" },
		{ "no level: counters reset, no level pass", true, false, true, "[AB" },
		{ "hooks unset: the thinkers alone", false, true, true, "AB" },
	};
	Spawn('A', StatnumDefault);
	Spawn('B', StatnumDefault);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ThinkerLevelHooks = ThinkerLevelCallbacks();
		if (c.hooks)
		{
			InstallTicHooks();
		}
		DHookThinker::log.clear();
		tic = TicRecord();
		tic.lightsToReport = c.lights;
		FLevelLocals* level = c.withLevel ? AsLevel(lists) : nullptr;
		lists.RunThinkers(level);
		EXPECT_EQ(DHookThinker::log, c.log);
		EXPECT_EQ(FThinkerCollection::ThinkersTicked, 2);
		if (c.hooks)
		{
			EXPECT_EQ(tic.beginLevel, level);
		}
		if (c.hooks && c.withLevel)
		{
			EXPECT_EQ(tic.endLights, c.lights) << "the lights found before the tic are the ones ticked after it";
			EXPECT_FALSE(tic.endProfiling);
		}
	}
}

TEST_F(ThinkerHooks, ALevelsListsComeFromTheHook)
{
	DHookThinker* a = Spawn('A', StatnumDefault);
	Spawn('B', 40);

	// Unset: a level has no lists to move a thinker to or to walk.
	EXPECT_THROW(a->ChangeStatNum(60), CRecoverableError);
	EXPECT_EQ(lists.NormalLists[StatnumDefault].GetHead(), a) << "a failed move leaves the thinker where it was";
	TThinkerIterator<DHookThinker> none(AsLevel(lists));
	EXPECT_EQ(none.Next(), nullptr);

	ThinkerLevelHooks.LevelThinkers = ListsOf;
	a->ChangeStatNum(60);
	EXPECT_EQ(lists.NormalLists[60].GetHead(), a);
	EXPECT_EQ(lists.NormalLists[StatnumDefault].GetHead(), nullptr);
	std::string found;
	TThinkerIterator<DHookThinker> all(AsLevel(lists));
	while (DHookThinker* thinker = all.Next())
	{
		found += thinker->name;
	}
	EXPECT_EQ(found, "BA") << "statnum order";
}

TEST_F(ThinkerHooks, TheLevelReferenceIsSavedThroughTheHook)
{
	DHookThinker* a = Spawn('A', StatnumDefault);
	auto written = [&] {
		FSerializer arc;
		arc.OpenWriter();
		a->Serialize(arc);
		return std::string(arc.GetOutput());
	};
	EXPECT_EQ(written().find("\"level\""), std::string::npos) << "unset, the level is the reader's own";

	ThinkerLevelHooks.SerializeLevel = [](FSerializer& arc, const char* key, FLevelLocals*& level) {
		bool present = level != nullptr;
		arc(key, present);
	};
	EXPECT_NE(written().find("\"level\":true"), std::string::npos);
}

} // namespace

} // namespace objectstest
