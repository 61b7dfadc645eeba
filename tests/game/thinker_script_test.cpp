// Thinkers as scripts see them: script overrides of the thinker virtuals, the
// Thinker natives, the script ThinkerIterator, and the actor and light steps
// of the per-tic run.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../scripting/vm/vm_builder.h"
#include "../scripting/vm/vmcall_support.h"
#include "simulation/movement/dynamic_lights.h"
#include "world/actor.h"
#include "simulation/movement/bots/bot_statistics.h"
#include "console/cvars.h"
#include "level/game_serializer.h"
#include "objects/thinker.h"
#include "scripting/natives/script_thinker_iterator.h"
#include "utility/engine_errors.h"
#include "game/flow/roots.h"
#include "level/level_locals.h"
#include "../objects/objects_support.h"
#include "utility/stats.h"
#include "objects/thinker_profile.h"
#include "scripting/vm/types.h"
#include "scripting/vm/natives.h"

extern VMNativeFunction* DThinker_Tick_VMPtr;
extern VMNativeFunction* DThinker_PostBeginPlay_VMPtr;
extern VMNativeFunction* DThinker_ChangeStatNum_VMPtr;
extern VMNativeFunction* DThinkerIterator_Create_VMPtr;
extern VMNativeFunction* DThinkerIterator_Next_VMPtr;
extern VMNativeFunction* DThinkerIterator_Reinit_VMPtr;

namespace objectstest
{

// Counts what ran natively and what scripts ran (the script functions write
// the script counters through their self pointer).
class DCountingThinker : public DThinker
{
	DECLARE_CLASS(DCountingThinker, DThinker)
public:
	int nativeTicks;
	int nativeStarts;
	int nativeLoads;
	int scriptTicks;
	int scriptStarts;
	int scriptLoads;

	void Tick() override { nativeTicks++; }
	void PostBeginPlay() override { nativeStarts++; }
	void PostSerialize() override { nativeLoads++; }
};
IMPLEMENT_CLASS(DCountingThinker, false, false)

class ALitActor : public AActor
{
	DECLARE_CLASS(ALitActor, AActor)
public:
	// The actor's own tick moves a placed actor; these actors are in no map.
	void Tick() override {}
};
IMPLEMENT_CLASS(ALitActor, false, false)

namespace
{

using vmtest::FunctionBuilder;
using vmtest::ScriptFunctionPtr;

// The virtual table of class Thinker as the script package lays it out.
enum : uint32_t
{
	TickSlot,
	PostBeginPlaySlot,
	OnLoadSlot,
};

int ownOnLoadCalls = 0;
int ThinkerOwnOnLoad(VMValue*, int, VMReturn*, int)
{
	ownOnLoadCalls++;
	return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// A script function of self that adds one to the int member at offset,
// padded with further additions and subtractions to length instructions.
ScriptFunctionPtr CountingScript(size_t offset, int length = 4)
{
	FunctionBuilder b;
	b.Regs(1, 0, 0, 1);
	b.ArgTypes = { REGT_POINTER };
	const int field = b.KonstD(int(offset));
	b.Emit(OP_LW, 0, 0, field);
	b.Emit(OP_ADDI, 0, 0, 1);
	for (int i = 4; i < length; i += 2)
	{
		b.Emit(OP_ADDI, 0, 0, 3);
		b.Emit(OP_ADDI, 0, 0, -3);
	}
	b.Emit(OP_SW, 0, 0, field);
	b.EmitBC(OP_RET, 0, REGT_NIL);
	return b.Make();
}
const size_t ScriptTicksAt = offsetof(DCountingThinker, scriptTicks);
const size_t ScriptStartsAt = offsetof(DCountingThinker, scriptStarts);
const size_t ScriptLoadsAt = offsetof(DCountingThinker, scriptLoads);
#pragma GCC diagnostic pop

// A script's field holding an iterator between tics.
DThinkerIterator* keptIterator = nullptr;

// A class registry with script types and the native tables, the primary
// level set and the game's root marker registered, as after start-up.
class ScriptedThinkers : public ::testing::Test
{
protected:
	void SetUp() override
	{
		objectstest::StartRegistry();
		PType::StaticInit();
		InitImports();
		GC::AddMarkerFunc(&G_MarkGameRoots);
		GC::AddMarkerFunc([] { GC::Mark(keptIterator); });
		Level = &level;
		ThinkCursor = nullptr;
		ownOnLoadCalls = 0;
	}

	void TearDown() override
	{
		for (int statnum : { int(StatnumTravel), int(StatnumPersistent) })
		{
			level.Thinkers.NormalLists[statnum].DoDestroyThinkers();
			level.Thinkers.FreshLists[statnum].DoDestroyThinkers();
		}
		level.ClearLevelData(true);
		Level = nullptr;
		ThinkCursor = nullptr;
		keptIterator = nullptr;
		// Made outside the arena: they must go before the registry ends
		// every function it lists.
		scripts.clear();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
	}

	// Declares Thinker's three script virtuals: the natives for Tick and
	// PostBeginPlay, and a function of its own for OnLoad.
	void DeclareThinkerVirtuals()
	{
		PClass* thinker = RUNTIME_CLASS(DThinker);
		PClassType* type = NewClassType(thinker);
		TArray<PType*> none;
		PPrototype* prototype = NewPrototype(none, none);
		VMNativeFunction* onLoad = calltest::NewNativeFunction("Thinker.OnLoad", &ThinkerOwnOnLoad);
		const std::pair<const char*, VMFunction*> declared[] = {
			{ "Tick", DThinker_Tick_VMPtr },
			{ "PostBeginPlay", DThinker_PostBeginPlay_VMPtr },
			{ "OnLoad", onLoad },
		};
		thinker->Virtuals.Clear();
		for (const auto& [name, function] : declared)
		{
			ASSERT_NE(function, nullptr) << name;
			function->VirtualSlot = thinker->Virtuals.Size();
			function->Prototype = prototype;
			auto* symbol = new PFunction(type, name);
			TArray<uint32_t> flags;
			TArray<FName> names;
			symbol->AddVariant(prototype, flags, names, function, VARF_Method | VARF_Virtual, 0);
			ASSERT_NE(type->MemberSymbols.AddSymbol(symbol), nullptr);
			thinker->Virtuals.Push(function);
		}
		// The compiler gives every class the table of its parent.
		RUNTIME_CLASS(DCountingThinker)->Virtuals = thinker->Virtuals;
	}

	// A script class below DCountingThinker with script functions in the
	// given slots.
	PClass* ScriptClass(const char* name, std::vector<std::pair<uint32_t, size_t>> overrides)
	{
		PClass* cls = RUNTIME_CLASS(DCountingThinker)->CreateDerivedClass(name, sizeof(DCountingThinker));
		EXPECT_NE(cls, nullptr);
		for (const auto& [slot, counter] : overrides)
		{
			scripts.push_back(CountingScript(counter));
			cls->Virtuals[slot] = scripts.back().get();
		}
		return cls;
	}

	template <class T = DCountingThinker>
	T* Spawn(PClass* cls, int statnum, bool justSpawned = true)
	{
		auto* thinker = static_cast<T*>(cls->CreateNew());
		if (justSpawned)
		{
			thinker->Flags |= FlagJustSpawned;
		}
		level.Thinkers.Link(thinker, statnum);
		thinker->Level = &level;
		return thinker;
	}

	FLevelLocals level;
	std::vector<ScriptFunctionPtr> scripts;
};

TEST_F(ScriptedThinkers, ScriptOverridesRunInsteadOfTheNativeVirtuals)
{
	DeclareThinkerVirtuals();
	PClass* ticking = ScriptClass("ScriptTicker", { { TickSlot, ScriptTicksAt } });
	PClass* starting = ScriptClass("ScriptStarter", { { PostBeginPlaySlot, ScriptStartsAt } });
	PClass* plain = ScriptClass("ScriptPlain", {});

	auto* a = Spawn(ticking, 100);
	auto* b = Spawn(starting, 100);
	auto* c = Spawn(plain, 100);
	auto* native = Spawn(RUNTIME_CLASS(DCountingThinker), 100);
	for (int tic = 0; tic < 2; tic++)
	{
		level.Thinkers.RunThinkers(&level);
	}
	struct Expect { DCountingThinker* thinker; const char* what; int nativeTicks, scriptTicks, nativeStarts, scriptStarts; };
	const Expect expected[] = {
		{ a, "script Tick", 0, 2, 1, 0 },
		{ b, "script PostBeginPlay", 2, 0, 0, 1 },
		{ c, "no override: the natives through the VM", 2, 0, 1, 0 },
		{ native, "native class", 2, 0, 1, 0 },
	};
	for (const Expect& e : expected)
	{
		SCOPED_TRACE(e.what);
		EXPECT_EQ(e.thinker->nativeTicks, e.nativeTicks);
		EXPECT_EQ(e.thinker->scriptTicks, e.scriptTicks);
		EXPECT_EQ(e.thinker->nativeStarts, e.nativeStarts);
		EXPECT_EQ(e.thinker->scriptStarts, e.scriptStarts);
		EXPECT_NE(e.thinker->Flags & FlagSpawned, 0u);
	}
	EXPECT_EQ(FThinkerCollection::ThinkersTicked, 4);
}

TEST_F(ScriptedThinkers, WithoutScriptVirtualsTheNativesRun)
{
	// No script type for Thinker: nothing to look up, the natives run.
	auto* thinker = Spawn(RUNTIME_CLASS(DCountingThinker), 100);
	level.Thinkers.RunThinkers(&level);
	EXPECT_EQ(thinker->nativeStarts, 1);
	EXPECT_EQ(thinker->nativeTicks, 1);
	EXPECT_EQ(thinker->scriptTicks, 0);
}

TEST_F(ScriptedThinkers, LoadingRelinksAndRunsOnLoadOverridesOnce)
{
	DeclareThinkerVirtuals();
	PClass* loading = ScriptClass("ScriptLoader", { { OnLoadSlot, ScriptLoadsAt } });
	PClass* plain = ScriptClass("ScriptNoLoad", {});
	Spawn(loading, 100, false);
	Spawn(loading, 60, true);
	Spawn(plain, 100, false);

	FDoomSerializer writer(&level);
	writer.OpenWriter();
	level.Thinkers.SerializeThinkers(writer, false);
	const std::string json = writer.GetOutput();
	writer.Close();
	level.Thinkers.DestroyAllThinkers(true);

	FDoomSerializer reader(&level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	ASSERT_TRUE(reader.BeginArray("thinkers"));
	EXPECT_EQ(reader.ArraySize(), 128u);
	reader.EndArray();
	reader.ReadObjects(false);
	level.Thinkers.SerializeThinkers(reader, false);
	reader.Close();

	auto* first = static_cast<DCountingThinker*>(level.Thinkers.NormalLists[100].GetHead());
	auto* fresh = static_cast<DCountingThinker*>(level.Thinkers.FreshLists[60].GetHead());
	ASSERT_NE(first, nullptr);
	ASSERT_NE(fresh, nullptr);
	auto* second = static_cast<DCountingThinker*>(first->ListNext);
	ASSERT_EQ(second->ListNext, level.Thinkers.NormalLists[100].RingHead);
	EXPECT_EQ(first->GetClass(), loading);
	EXPECT_EQ(second->GetClass(), plain);
	EXPECT_EQ(first->scriptLoads, 1);
	EXPECT_EQ(fresh->scriptLoads, 1);
	EXPECT_NE(fresh->Flags & FlagJustSpawned, 0u);
	EXPECT_EQ(second->scriptLoads, 0);
	for (DCountingThinker* thinker : { first, second, fresh })
	{
		EXPECT_EQ(thinker->nativeLoads, 1);
	}
	// Thinker's own OnLoad is not worth a call per thinker.
	EXPECT_EQ(ownOnLoadCalls, 0);
}

// The message of the script abort that call raises, or "none".
template <class Call>
std::string AbortMessage(Call call)
{
	// Silences the abort report; only the message matters here.
	PrintCapture printed;
	try
	{
		call();
	}
	catch (CVMAbortException& error)
	{
		return error.GetMessage();
	}
	return "none";
}

TEST_F(ScriptedThinkers, ThinkerNativesAndTheirNullSelf)
{
	auto* thinker = Spawn(RUNTIME_CLASS(DCountingThinker), 100, false);
	VMValue self(static_cast<DObject*>(thinker));
	EXPECT_EQ(VMCall(DThinker_Tick_VMPtr, &self, 1, nullptr, 0), 0);
	EXPECT_EQ(VMCall(DThinker_PostBeginPlay_VMPtr, &self, 1, nullptr, 0), 0);
	EXPECT_EQ(thinker->nativeTicks, 1);
	EXPECT_EQ(thinker->nativeStarts, 1);
	// PostBeginPlay is the bare virtual, not the start-up protocol.
	EXPECT_EQ(thinker->Flags & FlagSpawned, 0u);

	VMValue move[2] = { static_cast<DObject*>(thinker), 200 };
	VMCall(DThinker_ChangeStatNum_VMPtr, move, 2, nullptr, 0);
	EXPECT_EQ(level.FirstThinker(127), thinker);
	auto direct = reinterpret_cast<void (*)(DThinker*, int)>(DThinker_ChangeStatNum_VMPtr->DirectEntry);
	ASSERT_NE(direct, nullptr);
	direct(thinker, 40);
	EXPECT_EQ(level.FirstThinker(40), thinker);
	EXPECT_EQ(level.FirstThinker(127), nullptr);

	for (VMNativeFunction* native : { DThinker_Tick_VMPtr, DThinker_PostBeginPlay_VMPtr, DThinker_ChangeStatNum_VMPtr,
			 DThinkerIterator_Next_VMPtr, DThinkerIterator_Reinit_VMPtr })
	{
		VMValue none[2] = { static_cast<DObject*>(nullptr), 1 };
		EXPECT_EQ(AbortMessage([&] { VMCall(native, none, 2, nullptr, 0); }),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"");
	}
	EXPECT_EQ(AbortMessage([&] { direct(nullptr, 40); }),
		"VM execution aborted: tried to read from address zero. In function parameter self");
}

// Calls of the script ThinkerIterator's natives.
DThinkerIterator* ScriptCreate(const PClass* type, int statnum)
{
	VMValue params[2] = { static_cast<void*>(const_cast<PClass*>(type)), statnum };
	DObject* made = nullptr;
	VMReturn ret(reinterpret_cast<void**>(&made));
	EXPECT_EQ(VMCall(DThinkerIterator_Create_VMPtr, params, 2, &ret, 1), 1);
	return static_cast<DThinkerIterator*>(made);
}

DThinker* ScriptNext(DThinkerIterator* iterator, bool exact = false)
{
	VMValue params[2] = { static_cast<DObject*>(iterator), int(exact) };
	DObject* found = reinterpret_cast<DObject*>(1);
	VMReturn ret(reinterpret_cast<void**>(&found));
	EXPECT_EQ(VMCall(DThinkerIterator_Next_VMPtr, params, 2, &ret, 1), 1);
	return static_cast<DThinker*>(found);
}

void ScriptReinit(DThinkerIterator* iterator)
{
	VMValue self(static_cast<DObject*>(iterator));
	VMCall(DThinkerIterator_Reinit_VMPtr, &self, 1, nullptr, 0);
}

TEST_F(ScriptedThinkers, ScriptIteratorFindsThinkersSpawnedAfterReinit)
{
	DThinkerIterator* iterator = ScriptCreate(RUNTIME_CLASS(ALitActor), StatnumAll);
	ASSERT_NE(iterator, nullptr);
	EXPECT_EQ(iterator->GetClass(), RUNTIME_CLASS(DThinkerIterator));
	EXPECT_EQ(ScriptNext(iterator), nullptr);
	AActor* spawned = Spawn<AActor>(RUNTIME_CLASS(ALitActor), 100);
	ScriptReinit(iterator);
	EXPECT_EQ(ScriptNext(iterator), spawned);
	EXPECT_EQ(ScriptNext(iterator), nullptr);
	// Exact matching and a single statnum, as the engine's iterator does.
	DThinkerIterator* actors = ScriptCreate(RUNTIME_CLASS(AActor), 100);
	EXPECT_EQ(ScriptNext(actors, true), nullptr);
	ScriptReinit(actors);
	EXPECT_EQ(ScriptNext(actors, false), spawned);
	// Natives with no result asked for give none.
	VMValue params[2] = { static_cast<void*>(RUNTIME_CLASS(AActor)), 100 };
	EXPECT_EQ(VMCall(DThinkerIterator_Create_VMPtr, params, 2, nullptr, 0), 0);
}

TEST_F(ScriptedThinkers, ScriptIteratorIsNeverSaved)
{
	DThinkerIterator* iterator = DThinkerIterator::Create(RUNTIME_CLASS(DThinker), StatnumAll);
	EXPECT_NE(iterator->Flags & FlagTransient, 0u);
	FDoomSerializer writer(&level);
	writer.OpenWriter();
	DObject* held = iterator;
	DObject* thinker = Spawn(RUNTIME_CLASS(DCountingThinker), 100, false);
	Serialize(writer, "iterator", held, nullptr);
	Serialize(writer, "thinker", thinker, nullptr);
	const std::string json = writer.GetOutput();
	writer.Close();
	EXPECT_EQ(json.find("ThinkerIterator"), std::string::npos) << json;

	FDoomSerializer reader(&level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* loaded = reinterpret_cast<DObject*>(1);
	Serialize(reader, "iterator", loaded, nullptr);
	EXPECT_EQ(loaded, nullptr);
	DObject* other = nullptr;
	Serialize(reader, "thinker", other, nullptr);
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(other->GetClass(), RUNTIME_CLASS(DCountingThinker));
	EXPECT_NO_THROW(reader.Close());
}

TEST_F(ScriptedThinkers, ScriptIteratorStopsOnceItsLevelWasCleared)
{
	PClass* counting = RUNTIME_CLASS(DCountingThinker);
	Spawn(counting, 40, false);
	Spawn(counting, 40, false);
	DThinkerIterator* iterator = DThinkerIterator::Create(counting, 40);
	keptIterator = iterator;
	EXPECT_NE(iterator->Next(false), nullptr);

	// The collection frees the thinkers the iterator pointed into.
	level.Thinkers.DestroyAllThinkers(true);
	DCountingThinker* later = Spawn(counting, 40, false);
	// Under the address sanitizer a read of the freed thinkers fails here.
	EXPECT_EQ(iterator->Next(false), nullptr);
	iterator->Reinit();
	EXPECT_EQ(iterator->Next(false), nullptr);
	// A new iterator sees the new thinker.
	DThinkerIterator* fresh = DThinkerIterator::Create(counting, 40);
	EXPECT_EQ(fresh->Next(false), later);
}

TEST_F(ScriptedThinkers, ScriptIteratorKeepsWhatItHoldsUntilDestroyed)
{
	PClass* counting = RUNTIME_CLASS(DCountingThinker);
	DCountingThinker* first = Spawn(counting, 50, false);
	DCountingThinker* held = Spawn(counting, 50, false);
	Spawn(counting, 50, false);
	DCountingThinker* fresh = Spawn(counting, 50, true);
	DThinkerIterator* iterator = DThinkerIterator::Create(counting, 50);
	keptIterator = iterator;
	ASSERT_EQ(iterator->Next(false), first);

	// Unlinked but not destroyed: kept alive by the iterator alone.
	held->Remove();
	GC::FullGC();
	EXPECT_EQ(held->Flags & FlagDestroyed, 0u);
	held->Destroy();
	// The collector drops the destroyed thinker from the iterator before it
	// frees it; the walk of that list ends and goes on with the fresh list.
	GC::FullGC();
	EXPECT_EQ(iterator->Next(false), fresh);
	EXPECT_EQ(iterator->Next(false), nullptr);
}

// Sets console variables of the renderer for one test, making those that
// this program does not declare.
class RendererSettings
{
public:
	void Set(const char* name, int value)
	{
		FBaseCVar* variable = FindCVar(name, nullptr);
		if (variable == nullptr)
		{
			variable = C_CreateCVar(name, ECVarType::Int, 0);
			made.push_back(variable);
		}
		else
		{
			kept.push_back({ variable, variable->GetGenericRep(ECVarType::Int).Int });
		}
		UCVarValue setting;
		setting.Int = value;
		variable->ForceSet(setting, ECVarType::Int);
	}
	// Puts a variable this program declares back to its default for the
	// test: an earlier test in the same process may have changed it.
	void Default(const char* name)
	{
		if (FBaseCVar* variable = FindCVar(name, nullptr))
		{
			kept.push_back({ variable, variable->GetGenericRep(ECVarType::Int).Int });
			variable->ResetToDefault();
		}
	}
	~RendererSettings()
	{
		for (auto it = kept.rbegin(); it != kept.rend(); ++it)
		{
			UCVarValue setting;
			setting.Int = it->second;
			it->first->ForceSet(setting, ECVarType::Int);
		}
		for (FBaseCVar* variable : made)
		{
			delete variable;
		}
	}

private:
	std::vector<FBaseCVar*> made;
	// Variables the program declares, with the values they had.
	std::vector<std::pair<FBaseCVar*, int>> kept;
};

TEST_F(ScriptedThinkers, ActorPassClearsLightRebuildsAndLightsTickWhenActive)
{
	struct Case { const char* what; int gl_lights, r_dynlights, rendermode; bool active; };
	const Case cases[] = {
		// The defaults: the hardware renderer with its lights on.
		{ "nothing set", -1, -1, -1, true },
		{ "gl_lights with the hardware renderer", 1, 0, 4, true },
		{ "gl_lights with another renderer", 1, 0, 1, false },
		{ "r_dynlights with another renderer", 0, 1, 1, true },
		{ "r_dynlights with the hardware renderer", 0, 1, 4, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		RendererSettings settings;
		if (c.rendermode >= 0)
		{
			settings.Set("gl_lights", c.gl_lights);
			settings.Set("r_dynlights", c.r_dynlights);
			settings.Set("vid_rendermode", c.rendermode);
		}
		else
		{
			for (const char* name : { "gl_lights", "r_dynlights", "vid_rendermode" })
			{
				settings.Default(name);
			}
		}
		auto* lit = Spawn<AActor>(RUNTIME_CLASS(ALitActor), 100, false);
		auto* fresh = Spawn<AActor>(RUNTIME_CLASS(ALitActor), 100, true);
		auto* other = Spawn<AActor>(RUNTIME_CLASS(ALitActor), 100, false);
		lit->flags8 = MF8_RECREATELIGHTS | 0x1;
		fresh->flags8 = MF8_RECREATELIGHTS;
		FDynamicLight* kept = FDynamicLight::Create(&level, lit);
		// A steady light takes its intensity on each tic it runs.
		int keptArgs[5] = { 255, 255, 255, 40, 0 };
		kept->argsRef = keptArgs;
		kept->active = true;
		FDynamicLight::Create(&level, other);
		FDynamicLight::Create(&level, fresh);
		EXPECT_NE(level.flags3 & LEVEL3_LIGHTCREATED, 0u);
		// Its target goes, so the light releases itself in its tick while
		// the loop holds the next one.
		other->Destroy();

		level.Thinkers.RunThinkers(&level);
		EXPECT_EQ(lit->flags8, 0x1u);
		EXPECT_EQ(fresh->flags8, 0u);
		EXPECT_EQ(level.flags3 & LEVEL3_LIGHTCREATED, 0u);
		int lights = 0;
		for (FDynamicLight* light = level.lights; light != nullptr; light = light->nextLight)
		{
			lights++;
		}
		EXPECT_EQ(lights, c.active ? 2 : 3);
		EXPECT_EQ(kept->intensity, c.active ? 40.f : 0.f);
		level.ClearLevelData(true);
		EXPECT_EQ(level.lights, nullptr);
	}
}

TEST_F(ScriptedThinkers, ProfiledTicTimesTheLightLoopAsOneEntry)
{
	RendererSettings settings;
	settings.Set("r_dynlights", 1);
	settings.Set("vid_rendermode", 1);
	auto* actor = Spawn<AActor>(RUNTIME_CLASS(ALitActor), 100, false);
	FDynamicLight::Create(&level, actor);
	FDynamicLight::Create(&level, actor);
	ProfileMode = 4;
	ProfileLimit = 0;
	objectstest::PrintCapture printed;
	level.Thinkers.RunThinkers(&level);
	EXPECT_EQ(ProfileMode, 0);
	const std::string& text = printed.Text();
	EXPECT_NE(text.find("     2  \x1cJInternalDynamicLight\n"), std::string::npos) << text;
	EXPECT_NE(text.find("     1  \x1cJLitActor\n"), std::string::npos) << text;
}

TEST_F(ScriptedThinkers, FrozenOrHiddenActorsStillLoseTheirRebuildBit)
{
	// Effects do not run while frozen or for actors not drawn locally; the
	// light bit is cleared either way.
	level.frozenstate = 1;
	auto* actor = Spawn<AActor>(RUNTIME_CLASS(ALitActor), 100, false);
	actor->effects = 0x01;
	actor->fountaincolor = 3;
	actor->LocalRenderOff = true;
	actor->flags8 = MF8_RECREATELIGHTS;
	EXPECT_FALSE(actor->ShouldRenderLocally());
	level.Thinkers.RunThinkers(&level);
	EXPECT_EQ(actor->flags8, 0u);
}

TEST_F(ScriptedThinkers, RunResetsTheBotCounters)
{
	BotWTG = 17;
	BotSupportCycles.Clock();
	BotSupportCycles.Unclock();
	level.Thinkers.RunThinkers(&level);
	EXPECT_EQ(BotWTG, 0);
	EXPECT_EQ(BotSupportCycles.TimeMS(), 0.0);
	FStat* page = FStat::FindStat("bots");
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(std::string(page->GetStats().GetChars()).substr(0, 8), "think = ");
}

TEST_F(ScriptedThinkers, RootMarkerKeepsTheLevelAndTheCursor)
{
	DCountingThinker* linked = Spawn(RUNTIME_CLASS(DCountingThinker), 100, false);
	auto* cursor = static_cast<DCountingThinker*>(RUNTIME_CLASS(DCountingThinker)->CreateNew());
	ThinkCursor = cursor;
	GC::FullGC();
	// Under the address sanitizer a freed one fails these reads.
	EXPECT_EQ(linked->Flags & FlagDestroyed, 0u);
	EXPECT_EQ(cursor->Flags & FlagDestroyed, 0u);
	ThinkCursor = nullptr;
	cursor->Destroy();
}

} // namespace
} // namespace objectstest
