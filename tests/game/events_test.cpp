// Event handlers: the ordered chain, set-up from the game definition and
// MAPINFO, the override rule, dispatch orders and results, and the console
// commands that raise console events.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/dispatch.h"
#include "console/events.h"
#include "utility/engine_errors.h"
#include "events_support.h"
#include "utility/allocator.h"
#include "world/viewpoint.h"
#include "objects/serializer.h"

extern VMNativeFunction* DStaticEventHandler_SetOrder_VMPtr;
extern VMNativeFunction* DEventHandler_Find_VMPtr;
extern VMNativeFunction* DStaticEventHandler_Find_VMPtr;
extern VMNativeFunction* DEventHandler_SendInterfaceEvent_VMPtr;

namespace eventstest
{
namespace
{

std::vector<DStaticEventHandler*> Chain(const EventManager& manager)
{
	std::vector<DStaticEventHandler*> chain;
	for (DStaticEventHandler* handler = manager.FirstEventHandler; handler != nullptr; handler = handler->next)
	{
		chain.push_back(handler);
	}
	return chain;
}

DObject* CallFind(VMNativeFunction* find, PClass* type)
{
	VMValue arg(static_cast<void*>(type));
	DObject* found = reinterpret_cast<DObject*>(1);
	VMReturn ret(reinterpret_cast<void**>(&found));
	VMCall(find, &arg, 1, &ret, 1);
	return found;
}

using EventChain = EventWorld;

TEST_F(EventChain, HandlersSortByOrderAndKeepRegistrationOrderOnTies)
{
	PClass* cls = HandlerClass("ChainHandler", true, {});
	DStaticEventHandler* first5 = New(cls, 5);
	DStaticEventHandler* zero = New(cls, 0);
	DStaticEventHandler* second5 = New(cls, 5);
	EventManager& manager = primary.localEventManager;
	for (DStaticEventHandler* handler : { first5, zero, second5 })
	{
		EXPECT_TRUE(manager.RegisterHandler(handler));
	}
	EXPECT_EQ(Chain(manager), (std::vector<DStaticEventHandler*> { zero, first5, second5 }));
	EXPECT_EQ(manager.LastEventHandler, second5);
	EXPECT_EQ(second5->prev, first5);
	EXPECT_EQ(zero->prev, nullptr);

	// SetOrder changes the key, not the place.
	InitImports();
	VMValue args[2] = { VMValue(static_cast<DObject*>(zero)), VMValue(99) };
	VMCall(DStaticEventHandler_SetOrder_VMPtr, args, 2, nullptr, 0);
	EXPECT_EQ(zero->Order, 99);
	EXPECT_EQ(Chain(manager), (std::vector<DStaticEventHandler*> { zero, first5, second5 }));
}

TEST_F(EventChain, RegistrationIsRefusedTwiceAndUnregisteringAStrangerFails)
{
	PClass* cls = HandlerClass("RegisterCounter", true,
		{ { EventScript::OnRegister, 1 }, { EventScript::OnUnregister, 2 } });
	DStaticEventHandler* handler = New(cls);
	DStaticEventHandler* stranger = New(cls);
	EventManager& manager = primary.localEventManager;
	EXPECT_TRUE(manager.RegisterHandler(handler));
	EXPECT_FALSE(manager.RegisterHandler(handler));
	EXPECT_EQ(Tags(), (std::vector<int> { 1 })) << "OnRegister runs once";
	EXPECT_EQ(handler->owner, &manager);

	EXPECT_FALSE(manager.UnregisterHandler(stranger));
	EXPECT_FALSE(manager.RegisterHandler(nullptr));
	EXPECT_EQ(Tags(), (std::vector<int> { 1 })) << "a refused call reaches no script";

	stranger->Destroy();
	EXPECT_FALSE(manager.RegisterHandler(stranger)) << "a destroyed handler is refused";
}

TEST_F(EventChain, StaticHandlersAreTransientAndDestroyedWhenUnregistered)
{
	DStaticEventHandler* fixed = New(HandlerClass("StaticOne", false, {}));
	DStaticEventHandler* local = New(HandlerClass("LocalOne", true, {}));
	ASSERT_TRUE(staticEventManager.RegisterHandler(fixed));
	ASSERT_TRUE(primary.localEventManager.RegisterHandler(local));
	EXPECT_TRUE(fixed->Flags & FlagTransient);
	EXPECT_FALSE(local->Flags & FlagTransient);

	EXPECT_TRUE(staticEventManager.UnregisterHandler(fixed));
	EXPECT_TRUE(fixed->Flags & FlagDestroyed);
	EXPECT_FALSE(fixed->Flags & FlagTransient);
	EXPECT_EQ(staticEventManager.FirstEventHandler, nullptr);

	EXPECT_TRUE(primary.localEventManager.UnregisterHandler(local));
	EXPECT_FALSE(local->Flags & FlagDestroyed);
	EXPECT_EQ(primary.localEventManager.FirstEventHandler, nullptr);
}

TEST_F(EventChain, ClearingALevelEndsItsOwnHandlersOnly)
{
	DStaticEventHandler* fixed = New(HandlerClass("SurvivesClear", false, {}));
	DStaticEventHandler* local = New(HandlerClass("EndsWithClear", true, {}));
	ASSERT_TRUE(staticEventManager.RegisterHandler(fixed));
	ASSERT_TRUE(primary.localEventManager.RegisterHandler(local));

	primary.ClearLevelData(false);
	EXPECT_TRUE(local->Flags & FlagDestroyed);
	EXPECT_EQ(primary.localEventManager.FirstEventHandler, nullptr);
	EXPECT_FALSE(fixed->Flags & FlagDestroyed);
	EXPECT_EQ(staticEventManager.FirstEventHandler, fixed);
}

TEST_F(EventChain, TheCollectorKeepsRegisteredHandlers)
{
	PClass* cls = HandlerClass("Collected", true, { { EventScript::WorldTick, 1 } });
	DStaticEventHandler* fixed = New(HandlerClass("CollectedStatic", false, {}));
	DStaticEventHandler* first = New(cls, 0);
	DStaticEventHandler* second = New(cls, 1);
	staticEventManager.RegisterHandler(fixed);
	primary.localEventManager.RegisterHandler(first);
	other.localEventManager.RegisterHandler(second);
	GC::FullGC();
	GC::FullGC();
	for (DStaticEventHandler* handler : { fixed, first, second })
	{
		EXPECT_FALSE(handler->Flags & FlagDestroyed);
	}
	primary.localEventManager.WorldTick();
	other.localEventManager.WorldTick();
	EXPECT_EQ(Tags(), (std::vector<int> { 1, 1 }));
}

TEST_F(EventChain, AHandlerSavesItsLinksAndFieldsEvenAtTheirDefaults)
{
	PClass* cls = HandlerClass("Saved", true, {});
	DStaticEventHandler* before = New(cls, 0);
	DStaticEventHandler* handler = New(cls, 1);
	DStaticEventHandler* after = New(cls, 2);
	for (DStaticEventHandler* registered : { before, handler, after })
	{
		primary.localEventManager.RegisterHandler(registered);
	}
	FSerializer arc;
	ASSERT_TRUE(arc.OpenWriter());
	arc.BeginObject("handler");
	handler->Serialize(arc);
	arc.EndObject();
	const std::string text = arc.GetOutput();
	arc.Close();
	for (const char* key : { "\"next\"", "\"prev\"", "\"Order\"", "\"IsUiProcessor\"", "\"RequireMouse\"" })
	{
		EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
	}
}

TEST_F(EventChain, DestroyingAHandlerUnregistersItOnce)
{
	PClass* cls = HandlerClass("Unregistered", false, { { EventScript::OnUnregister, 7 } });
	DStaticEventHandler* a = New(cls, 1);
	DStaticEventHandler* b = New(cls, 2);
	staticEventManager.RegisterHandler(a);
	staticEventManager.RegisterHandler(b);
	a->Destroy();
	EXPECT_EQ(Chain(staticEventManager), (std::vector<DStaticEventHandler*> { b }));
	EXPECT_EQ(Tags(), (std::vector<int> { 7 }));

	// Shutdown takes the chain from the last handler to the first.
	staticEventManager.Shutdown();
	EXPECT_EQ(Tags(), (std::vector<int> { 7, 7 }));
	EXPECT_TRUE(b->Flags & FlagDestroyed);
	EXPECT_EQ(staticEventManager.FirstEventHandler, nullptr);
	EXPECT_EQ(staticEventManager.LastEventHandler, nullptr);
}

TEST_F(EventChain, FindMatchesTheExactClassOnly)
{
	PClass* parent = HandlerClass("FindParent", true, {});
	PClass* child = parent->CreateDerivedClass("FindChild", sizeof(DEventHandler));
	PClass* staticClass = HandlerClass("FindStatic", false, {});
	DStaticEventHandler* handler = New(child);
	DStaticEventHandler* fixed = New(staticClass);
	primary.localEventManager.RegisterHandler(handler);
	staticEventManager.RegisterHandler(fixed);
	InitImports();

	EXPECT_EQ(CallFind(DEventHandler_Find_VMPtr, parent), nullptr);
	EXPECT_EQ(CallFind(DEventHandler_Find_VMPtr, child), handler);
	EXPECT_EQ(CallFind(DEventHandler_Find_VMPtr, staticClass), nullptr) << "the local search stays local";
	EXPECT_EQ(CallFind(DStaticEventHandler_Find_VMPtr, staticClass), fixed);
	currentVMLevel = &other;
	EXPECT_EQ(CallFind(DEventHandler_Find_VMPtr, child), nullptr) << "the script-current level's manager is searched";
}

TEST_F(EventChain, InitStaticHandlersTakesTheGameDefinitionsAndMapHandlers)
{
	PClass* staticClass = HandlerClass("GameStatic", false, {});
	PClass* levelClass = HandlerClass("GameLocal", true, {});
	PClass* mapClass = HandlerClass("MapLocal", true, {});
	gameinfo.EventHandlers.Push("GameStatic");
	gameinfo.EventHandlers.Push("GameLocal");
	level_info_t info;
	info.EventHandlers.Push("MapLocal");
	primary.info = &info;

	staticEventManager.InitStaticHandlers(&primary, false);
	primary.localEventManager.InitStaticHandlers(&primary, true);
	ASSERT_EQ(Chain(staticEventManager).size(), 1u);
	EXPECT_EQ(staticEventManager.FirstEventHandler->GetClass(), staticClass);
	EXPECT_EQ(staticEventManager.Level, &primary);
	std::vector<DStaticEventHandler*> local = Chain(primary.localEventManager);
	ASSERT_EQ(local.size(), 2u);
	EXPECT_EQ(local[0]->GetClass(), levelClass);
	EXPECT_EQ(local[1]->GetClass(), mapClass);

	// A second handler of a class already there is not made.
	primary.localEventManager.InitHandler(levelClass);
	EXPECT_EQ(Chain(primary.localEventManager).size(), 2u);

	// While a savegame is restored nothing changes.
	DStaticEventHandler* before = staticEventManager.FirstEventHandler;
	savegamerestore = true;
	staticEventManager.InitStaticHandlers(&other, false);
	primary.localEventManager.InitStaticHandlers(&primary, true);
	EXPECT_EQ(staticEventManager.FirstEventHandler, before);
	EXPECT_FALSE(before->Flags & FlagDestroyed);
	EXPECT_EQ(staticEventManager.Level, &primary);
	EXPECT_EQ(Chain(primary.localEventManager), local);
	primary.info = nullptr;
}

TEST_F(EventChain, WrongHandlerClassesStopTheSetUp)
{
	HandlerClass("GoodStatic", false, {});
	RUNTIME_CLASS(DObject)->CreateDerivedClass("X", sizeof(DObject));
	struct Case
	{
		const char* gameinfo;
		const char* mapinfo;
		const char* message;
	};
	const Case cases[] = {
		{ "Nope", nullptr, "Fatal: unknown event handler class Nope" },
		{ "X", nullptr, "Fatal: event handler class X is not derived from StaticEventHandler" },
		{ nullptr, "Nope", "Fatal: unknown event handler class Nope" },
		{ nullptr, "X", "Fatal: event handler class X is not derived from StaticEventHandler" },
		{ nullptr, "GoodStatic",
			"Fatal: invalid event handler class GoodStatic in MAPINFO!\nMap-specific event handlers cannot be static.\n" },
	};
	level_info_t info;
	primary.info = &info;
	for (const Case& c : cases)
	{
		gameinfo.EventHandlers.Clear();
		info.EventHandlers.Clear();
		if (c.gameinfo != nullptr)
			gameinfo.EventHandlers.Push(c.gameinfo);
		if (c.mapinfo != nullptr)
			info.EventHandlers.Push(c.mapinfo);
		std::string message = "(no error)";
		try
		{
			primary.localEventManager.InitStaticHandlers(&primary, true);
		}
		catch (const CRecoverableError& error)
		{
			message = error.GetMessage();
		}
		EXPECT_EQ(message, c.message);
	}
	primary.info = nullptr;
}

TEST_F(EventChain, ClassDefaultsSetTheNativeFields)
{
	PClass* cls = HandlerClass("Defaulted", false, {});
	cls->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(cls->InstanceSize, 1));
	// The defaults block is a byte image, written the way the compiler writes it.
	const int order = 7;
	const bool yes = true;
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
	memcpy(cls->DefaultsBlock + offsetof(DStaticEventHandler, Order), &order, sizeof(order));
	memcpy(cls->DefaultsBlock + offsetof(DStaticEventHandler, IsUiProcessor), &yes, sizeof(yes));
	memcpy(cls->DefaultsBlock + offsetof(DStaticEventHandler, RequireMouse), &yes, sizeof(yes));
	_Pragma("GCC diagnostic pop")
	auto* handler = static_cast<DStaticEventHandler*>(cls->CreateNew());
	EXPECT_EQ(handler->Order, 7);
	EXPECT_TRUE(handler->IsUiProcessor);
	EXPECT_TRUE(handler->RequireMouse);
	EXPECT_EQ(handler->owner, nullptr);

	// Scripts reach the fields of the handlers and records by these records.
	InitImports();
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
	struct Case
	{
		const char* cls;
		const char* field;
		size_t offset;
		size_t size;
	};
	const Case cases[] = {
		{ "DStaticEventHandler", "Order", offsetof(DStaticEventHandler, Order), sizeof(int) },
		{ "DStaticEventHandler", "IsUiProcessor", offsetof(DStaticEventHandler, IsUiProcessor), sizeof(bool) },
		{ "DStaticEventHandler", "RequireMouse", offsetof(DStaticEventHandler, RequireMouse), sizeof(bool) },
		{ "FWorldEvent", "ShouldActivate", offsetof(FWorldEvent, ShouldActivate), sizeof(bool) },
		{ "FWorldEvent", "DamagePosition", offsetof(FWorldEvent, DamagePosition), 3 * sizeof(double) },
		{ "FWorldEvent", "RailParams", offsetof(FWorldEvent, RailParams), sizeof(FRailParams) },
		{ "FPlayerEvent", "IsReturn", offsetof(FPlayerEvent, IsReturn), sizeof(bool) },
		{ "FConsoleEvent", "Args", offsetof(FConsoleEvent, Args), 3 * sizeof(int) },
		{ "FReplaceEvent", "IsFinal", offsetof(FReplaceEvent, IsFinal), sizeof(bool) },
		{ "FReplacedEvent", "Replacee", offsetof(FReplacedEvent, Replacee), sizeof(void*) },
		{ "FRenderEvent", "Camera", offsetof(FRenderEvent, Camera), sizeof(void*) },
		{ "FNetworkCommand", "Player", offsetof(FNetworkCommand, Player), sizeof(int) },
		{ "FNetworkCommand", "Command", offsetof(FNetworkCommand, Command), sizeof(FName) },
	};
	_Pragma("GCC diagnostic pop")
	for (const Case& c : cases)
	{
		const NativeFieldRecord* found = nullptr;
		for (const NativeFieldRecord& record : NativeFieldTable)
		{
			if (strcmp(record.ClassName, c.cls) == 0 && strcmp(record.FieldName, c.field) == 0)
			{
				found = &record;
			}
		}
		ASSERT_NE(found, nullptr) << c.cls << "." << c.field;
		EXPECT_EQ(found->FieldOffset, c.offset) << c.cls << "." << c.field;
		EXPECT_EQ(found->FieldSize, c.size) << c.cls << "." << c.field;
	}
}

TEST_F(EventChain, TheStaticManagerIsShutDownAtExit)
{
	// The child process ends without a test tear-down; what it leaks is the
	// point of the exercise, so leak checking is off there.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	std::string options = getenv("ASAN_OPTIONS") != nullptr ? getenv("ASAN_OPTIONS") : "";
	setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
	EXPECT_EXIT(
		{
			PClass* cls = HandlerClass("LivesToExit", false, { { EventScript::OnUnregister, 1 } });
			staticEventManager.RegisterHandler(New(cls));
			OnCall = [](const Call&) {
				fprintf(stderr, "static handler unregistered\n");
				return 0;
			};
			std::exit(0);
		},
		::testing::ExitedWithCode(0), "static handler unregistered");
	setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// ---------------------------------------------------------------------------

using OverrideRule = EventWorld;

TEST_F(OverrideRule, EmptyOrMissingOverridesAreNotCalled)
{
	PClass* none = HandlerClass("NoTick", false, {});
	PClass* empty = HandlerClass("EmptyTick", false, {});
	empty->Virtuals[size_t(EventScript::WorldTick)] = Body({ 0x00808065, 0x00808065 });
	PClass* real = HandlerClass("RealTick", false, { { EventScript::WorldTick, 3 } });
	DStaticEventHandler* handlers[] = { New(none), New(empty), New(real) };
	for (DStaticEventHandler* handler : handlers)
	{
		staticEventManager.RegisterHandler(handler);
	}
	EXPECT_FALSE(handlers[0]->Overrides(EventScript::WorldTick));
	EXPECT_FALSE(handlers[1]->Overrides(EventScript::WorldTick));
	EXPECT_TRUE(handlers[2]->Overrides(EventScript::WorldTick));

	// A class whose table is too short, or has a hole, has no override either.
	PClass* shortTable = HandlerClass("ShortTable", false, {});
	shortTable->Virtuals.Resize(2);
	PClass* hole = HandlerClass("HoleTable", false, {});
	hole->Virtuals[size_t(EventScript::WorldTick)] = nullptr;
	EXPECT_FALSE(New(shortTable)->Overrides(EventScript::WorldTick));
	EXPECT_FALSE(New(hole)->Overrides(EventScript::WorldTick));

	primary.localEventManager.WorldTick();
	EXPECT_EQ(Tags(), (std::vector<int> { 3 }));
}

TEST_F(OverrideRule, AUiProcessThatReturnsAConstantAtOnceCountsByItsValue)
{
	// "return false" is no override; "return true" has the same instruction
	// word with another constant, and consumes the event.
	struct Case
	{
		const char* name;
		int constant;
		bool consumed;
	};
	for (const Case& c : { Case{ "FalseUi", 0, false }, Case{ "TrueUi", 1, true } })
	{
		PClass* cls = HandlerClass(c.name, true, {});
		cls->Virtuals[size_t(EventScript::UiProcess)] = Body({ 0x00048065 }, { c.constant });
		DStaticEventHandler* handler = New(cls, 0, true, true);
		primary.localEventManager.RegisterHandler(handler);
		EXPECT_EQ(handler->Overrides(EventScript::UiProcess), c.consumed) << c.name;
		event_t gui;
		gui.type = EV_GUI_Event;
		gui.subtype = EV_GUI_KeyDown;
		EXPECT_EQ(primary.localEventManager.Responder(&gui), c.consumed) << c.name;
		primary.localEventManager.UnregisterHandler(handler);
	}
}

TEST_F(OverrideRule, AnAbortPropagatesAndLaterHandlersAreNotCalled)
{
	PClass* cls = HandlerClass("Aborting", true, { { EventScript::WorldTick, 1 } });
	primary.localEventManager.RegisterHandler(New(cls, 0));
	primary.localEventManager.RegisterHandler(New(cls, 1));
	OnCall = [](const Call&) -> int { ThrowAbortException(X_OTHER, "handler broke"); };
	EXPECT_THROW(primary.localEventManager.WorldTick(), CVMAbortException);
	EXPECT_EQ(Calls.size(), 1u);
	ClearGlobalVMStack();
}

// ---------------------------------------------------------------------------

using Dispatch = EventWorld;

TEST_F(Dispatch, WorldEventsReachStaticHandlersOnlyThroughThePrimaryLevel)
{
	PClass* staticClass = HandlerClass("SpawnStatic", false, { { EventScript::WorldThingSpawned, 1 } });
	PClass* localClass = HandlerClass("SpawnLocal", true, { { EventScript::WorldThingSpawned, 2 } });
	staticEventManager.RegisterHandler(New(staticClass));
	primary.localEventManager.RegisterHandler(New(localClass));
	other.localEventManager.RegisterHandler(New(localClass));
	AActor* thing = NewActor();
	std::vector<AActor*> things;
	OnCall = [&](const Call& call) {
		auto* record = static_cast<FWorldEvent*>(call.Record);
		things.push_back(record->Thing);
		EXPECT_EQ(record->DamageLineSide, -1);
		EXPECT_TRUE(record->ShouldActivate);
		EXPECT_EQ(record->RailParams.distance, 8192);
		EXPECT_EQ(record->RailParams.SpiralOffset, 270);
		return 0;
	};

	primary.localEventManager.WorldThingSpawned(thing);
	EXPECT_EQ(Tags(), (std::vector<int> { 1, 2 }));
	Calls.clear();
	other.localEventManager.WorldThingSpawned(thing);
	EXPECT_EQ(Tags(), (std::vector<int> { 2 }));
	EXPECT_EQ(things, (std::vector<AActor*> { thing, thing, thing }));

	Calls.clear();
	thing->Destroy();
	primary.localEventManager.WorldThingSpawned(thing);
	EXPECT_TRUE(Calls.empty()) << "a destroyed thing raises nothing";
}

TEST_F(Dispatch, DestructionRunsFromTheLastLocalHandlerThenTheStaticOnes)
{
	staticEventManager.RegisterHandler(New(HandlerClass("S1", false, { { EventScript::WorldThingDestroyed, 10 } }), 1));
	staticEventManager.RegisterHandler(New(HandlerClass("S2", false, { { EventScript::WorldThingDestroyed, 20 } }), 2));
	primary.localEventManager.RegisterHandler(New(HandlerClass("L1", true, { { EventScript::WorldThingDestroyed, 1 } }), 1));
	primary.localEventManager.RegisterHandler(New(HandlerClass("L2", true, { { EventScript::WorldThingDestroyed, 2 } }), 2));
	AActor* thing = NewActor();
	primary.localEventManager.WorldThingDestroyed(thing);
	EXPECT_EQ(Tags(), (std::vector<int> { 2, 1, 20, 10 }));

	// A local handler that destroys the thing keeps the static ones out.
	Calls.clear();
	OnCall = [&](const Call& call) {
		if (call.Tag == 1)
			thing->Destroy();
		return 0;
	};
	primary.localEventManager.WorldThingDestroyed(thing);
	EXPECT_EQ(Tags(), (std::vector<int> { 2, 1 }));
}

TEST_F(Dispatch, DestroyingAnActorTellsItsLevelsHandlers)
{
	primary.localEventManager.RegisterHandler(New(HandlerClass("Watcher", true, { { EventScript::WorldThingDestroyed, 7 } })));
	AActor* thing = NewActor();
	thing->Level = &primary;
	AActor* reported = nullptr;
	OnCall = [&](const Call& call) {
		reported = static_cast<FWorldEvent*>(call.Record)->Thing;
		return 0;
	};
	thing->Destroy();
	EXPECT_EQ(Tags(), (std::vector<int> { 7 }));
	EXPECT_EQ(reported, thing);
}

TEST_F(Dispatch, ResultsCombineAcrossHandlers)
{
	PClass* halving = HandlerClass("Halving", false,
		{ { EventScript::WorldSectorDamaged, 1 }, { EventScript::WorldHitscanPreFired, 2 },
			{ EventScript::WorldLinePreActivated, 3 } });
	PClass* localHalving = HandlerClass("LocalHalving", true,
		{ { EventScript::WorldSectorDamaged, 1 }, { EventScript::WorldHitscanPreFired, 4 },
			{ EventScript::WorldLinePreActivated, 3 } });
	staticEventManager.RegisterHandler(New(halving));
	primary.localEventManager.RegisterHandler(New(localHalving));
	std::vector<bool> activationSeen;
	OnCall = [&](const Call& call) {
		auto* record = static_cast<FWorldEvent*>(call.Record);
		switch (call.Tag)
		{
		case 1: record->NewDamage = record->Damage / 2; return 0;
		case 2: return 1;
		case 3:
			activationSeen.push_back(record->ShouldActivate);
			record->ShouldActivate = false;
			return 0;
		default: return 0;
		}
	};
	sector_t sector;
	EXPECT_EQ(primary.localEventManager.WorldSectorDamaged(&sector, nullptr, 100, NAME_None, 0, { 0, 0, 0 }, false), 25);

	Calls.clear();
	AActor* shooter = NewActor();
	EXPECT_TRUE(primary.localEventManager.WorldHitscanPreFired(shooter, 0, 8192, 0, 5, NAME_None, nullptr, 0, 0, 0, 0));
	EXPECT_EQ(Tags(), (std::vector<int> { 2 })) << "the first true ends the dispatch";

	bool activate = true;
	line_t line;
	primary.localEventManager.WorldLinePreActivated(&line, shooter, 1, &activate);
	EXPECT_FALSE(activate);
	EXPECT_EQ(activationSeen, (std::vector<bool> { true, false })) << "later handlers see earlier decisions";
}

TEST_F(Dispatch, PlayerEvents)
{
	EXPECT_TRUE(primary.localEventManager.PlayerRespawning(0)) << "no handler overrides it";

	PClass* cls = HandlerClass("Players", true,
		{ { EventScript::PlayerEntered, 1 }, { EventScript::PlayerRespawning, 2 }, { EventScript::PlayerDisconnected, 3 } });
	primary.localEventManager.RegisterHandler(New(cls, 0));
	primary.localEventManager.RegisterHandler(New(cls, 1));
	std::vector<int> numbers;
	OnCall = [&](const Call& call) {
		numbers.push_back(static_cast<FPlayerEvent*>(call.Record)->PlayerNumber);
		return 0;
	};
	EXPECT_FALSE(primary.localEventManager.PlayerRespawning(3));
	EXPECT_EQ(Tags(), (std::vector<int> { 2 })) << "the first refusal ends the dispatch";
	EXPECT_EQ(numbers, (std::vector<int> { 3 }));

	Calls.clear();
	savegamerestore = true;
	primary.localEventManager.PlayerEntered(1, false);
	EXPECT_TRUE(Calls.empty()) << "restored players entered when the game was saved";
	primary.localEventManager.PlayerEntered(1, true);
	EXPECT_EQ(Tags(), (std::vector<int> { 1, 1 }));
}

TEST_F(Dispatch, InputGoesToUiProcessorsOrInputHandlers)
{
	PClass* uiClass = HandlerClass("UiHandler", true, { { EventScript::UiProcess, 1 } });
	PClass* inputClass = HandlerClass("InputHandler", true, { { EventScript::InputProcess, 2 } });
	DStaticEventHandler* ui = New(uiClass, 1, true, false);
	primary.localEventManager.RegisterHandler(New(inputClass, 0));
	primary.localEventManager.RegisterHandler(ui);
	OnCall = [](const Call&) { return 0; };

	event_t motion;
	motion.type = EV_Mouse;
	EXPECT_TRUE(primary.localEventManager.Responder(&motion));
	event_t button;
	button.type = EV_KeyDown;
	button.data1 = 256;
	EXPECT_TRUE(primary.localEventManager.Responder(&button));
	EXPECT_TRUE(Calls.empty()) << "mouse input is consumed before any handler sees it";

	event_t key;
	key.type = EV_KeyDown;
	key.data1 = 30;
	EXPECT_FALSE(primary.localEventManager.Responder(&key));
	EXPECT_EQ(Tags(), (std::vector<int> { 2 }));

	// A GUI mouse event needs RequireMouse; a GUI key event does not.
	Calls.clear();
	event_t click;
	click.type = EV_GUI_Event;
	click.subtype = EV_GUI_LButtonDown;
	primary.localEventManager.Responder(&click);
	EXPECT_TRUE(Calls.empty());
	ui->RequireMouse = true;
	OnCall = [](const Call&) { return 1; };
	EXPECT_TRUE(primary.localEventManager.Responder(&click));
	EXPECT_EQ(Tags(), (std::vector<int> { 1 }));
	EXPECT_TRUE(primary.localEventManager.CheckUiProcessors());
	EXPECT_TRUE(primary.localEventManager.CheckRequireMouse());
}

TEST_F(Dispatch, ReplacementKeepsTheCallersClassWhenTheReplaceeIsNamed)
{
	PClass* cls = HandlerClass("Replacer", true, { { EventScript::CheckReplacement, 1 } });
	primary.localEventManager.RegisterHandler(New(cls));
	PClass* replacee = RUNTIME_CLASS(DObject)->CreateDerivedClass("Imp", sizeof(DObject));
	PClass* replacement = RUNTIME_CLASS(DObject)->CreateDerivedClass("BetterImp", sizeof(DObject));
	PClass* chosen = replacement;
	OnCall = [&](const Call& call) {
		auto* record = static_cast<FReplaceEvent*>(call.Record);
		EXPECT_EQ(record->Replacement, replacement);
		record->Replacement = record->Replacee;
		record->IsFinal = true;
		return 0;
	};
	EXPECT_TRUE(primary.localEventManager.CheckReplacement(replacee, &chosen));
	EXPECT_EQ(chosen, replacement);
}

TEST_F(Dispatch, RecordsCarryTheStateOfTheHandlersLevelAndTheViewpoint)
{
	PClass* staticClass = HandlerClass("StateStatic", false,
		{ { EventScript::WorldLoaded, 1 }, { EventScript::RenderOverlay, 3 } });
	PClass* localClass = HandlerClass("StateLocal", true, { { EventScript::WorldLoaded, 2 } });
	staticEventManager.InitStaticHandlers(&other, false);
	staticEventManager.RegisterHandler(New(staticClass));
	primary.localEventManager.RegisterHandler(New(localClass));
	primary.fromsnapshot = true;
	std::vector<std::pair<bool, bool>> flags;
	FRenderEvent render;
	OnCall = [&](const Call& call) {
		if (call.Tag == 3)
		{
			render = *static_cast<FRenderEvent*>(call.Record);
			return 0;
		}
		auto* record = static_cast<FWorldEvent*>(call.Record);
		flags.emplace_back(record->IsSaveGame, record->IsReopen);
		return 0;
	};
	// WorldLoaded goes to the manager's own handlers only; each record reads
	// the state of its handler's own level.
	staticEventManager.WorldLoaded();
	primary.localEventManager.WorldLoaded();
	EXPECT_EQ(Tags(), (std::vector<int> { 1, 2 }));
	EXPECT_EQ(flags, (std::vector<std::pair<bool, bool>> { { false, false }, { false, true } }));

	// While a savegame is restored only the static handlers see the level loaded.
	Calls.clear();
	flags.clear();
	savegamerestore = true;
	staticEventManager.WorldLoaded();
	primary.localEventManager.WorldLoaded();
	EXPECT_EQ(Tags(), (std::vector<int> { 1 }));
	EXPECT_EQ(flags, (std::vector<std::pair<bool, bool>> { { true, false } }));
	savegamerestore = false;

	MainViewpoint.Pos.X = 1;
	MainViewpoint.Pos.Z = 3;
	MainViewpoint.Angles.Yaw = 90;
	MainViewpoint.TicFrac = 0.25;
	AActor* camera = NewActor();
	MainViewpoint.camera = camera;
	staticEventManager.Level = &primary;
	primary.localEventManager.RenderOverlay(HUD_Fullscreen);
	MainViewpoint = FRenderViewpoint();
	EXPECT_EQ(render.ViewPos, (FEventVector { 1, 0, 3 }));
	EXPECT_EQ(render.ViewAngle, 90);
	EXPECT_EQ(render.FracTic, 0.25);
	EXPECT_EQ(render.Camera, camera);
	EXPECT_EQ(render.HudState, HUD_Fullscreen);
}

TEST_F(Dispatch, ReplaceeQueriesMirrorReplacementQueries)
{
	PClass* cls = HandlerClass("Replacee", true, { { EventScript::CheckReplacee, 1 } });
	primary.localEventManager.RegisterHandler(New(cls, 0));
	primary.localEventManager.RegisterHandler(New(cls, 1));
	PClass* original = RUNTIME_CLASS(DObject)->CreateDerivedClass("Zombie", sizeof(DObject));
	PClass* shown = RUNTIME_CLASS(DObject)->CreateDerivedClass("ZombieRed", sizeof(DObject));
	PClass* other = RUNTIME_CLASS(DObject)->CreateDerivedClass("ZombieBlue", sizeof(DObject));
	std::vector<bool> finals;
	OnCall = [&](const Call& call) {
		auto* record = static_cast<FReplacedEvent*>(call.Record);
		finals.push_back(record->IsFinal);
		if (finals.size() == 1)
		{
			record->Replacee = other;
			record->IsFinal = true;
		}
		else
		{
			// Naming the replacement itself changes nothing.
			EXPECT_EQ(record->Replacee, other);
			record->Replacee = record->Replacement;
		}
		return 0;
	};
	PClass* replacee = original;
	EXPECT_TRUE(primary.localEventManager.CheckReplacee(&replacee, shown));
	EXPECT_EQ(replacee, other);
	EXPECT_EQ(finals, (std::vector<bool> { false, true })) << "the final flag is threaded through";
}

// ---------------------------------------------------------------------------

using ConsoleCommands = EventWorld;

TEST_F(ConsoleCommands, EventAndInterfaceEvent)
{
	PClass* cls = HandlerClass("Commands", true,
		{ { EventScript::ConsoleProcess, 1 }, { EventScript::InterfaceProcess, 2 } });
	primary.localEventManager.RegisterHandler(New(cls));
	std::vector<FConsoleEvent> seen;
	OnCall = [&](const Call& call) {
		seen.push_back(*static_cast<FConsoleEvent*>(call.Record));
		return 0;
	};
	{
		PrintCapture capture;
		C_DoCommand("event n 1 2 3 4");
		C_DoCommand("interfaceevent");
		EXPECT_EQ(capture.Text(),
			"Usage: event <name> [arg1] [arg2] [arg3]\nUsage: interfaceevent <name> [arg1] [arg2] [arg3]\n");
	}
	EXPECT_TRUE(Calls.empty());

	C_DoCommand("interfaceevent n 7");
	C_DoCommand("event hello 1 2 3");
	ASSERT_EQ(Tags(), (std::vector<int> { 2, 1 }));
	EXPECT_STREQ(seen[0].Name.GetChars(), "n");
	EXPECT_EQ(seen[0].Player, -1);
	EXPECT_EQ(std::vector<int>(seen[0].Args, seen[0].Args + 3), (std::vector<int> { 7, 0, 0 }));
	EXPECT_TRUE(seen[0].IsManual);
	EXPECT_EQ(std::vector<int>(seen[1].Args, seen[1].Args + 3), (std::vector<int> { 1, 2, 3 }));
}

TEST_F(ConsoleCommands, NetEventNeedsALevelAndOneToFourWords)
{
	developer = 4;
	gamestate = GS_DEMOSCREEN;
	{
		PrintCapture capture;
		C_DoCommand("netevent a 1");
		EXPECT_EQ(capture.Text(), "netevent cannot be used outside of a map.\n");
	}
	EXPECT_TRUE(Written().empty());

	gamestate = GS_LEVEL;
	{
		PrintCapture capture;
		C_DoCommand("netevent a 1 2 3 4");
		EXPECT_EQ(capture.Text(), "Usage: netevent <name> [arg1] [arg2] [arg3]\n");
	}
	EXPECT_TRUE(Written().empty());

	C_DoCommand("netevent a 1 2 3");
	const std::vector<uint8_t> expected = { 70, 'a', 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1 };
	EXPECT_EQ(Written(), expected);
}

TEST_F(ConsoleCommands, SendInterfaceEventOnlyForTheConsolePlayer)
{
	PClass* cls = HandlerClass("Interface", true, { { EventScript::InterfaceProcess, 1 } });
	primary.localEventManager.RegisterHandler(New(cls));
	bool manual = true;
	OnCall = [&](const Call& call) {
		manual = static_cast<FConsoleEvent*>(call.Record)->IsManual;
		return 0;
	};
	InitImports();
	FString name = "menu";
	for (int player : { 1, 0 })
	{
		VMValue args[5] = { VMValue(player), VMValue(&name), VMValue(1), VMValue(2), VMValue(3) };
		VMCall(DEventHandler_SendInterfaceEvent_VMPtr, args, 5, nullptr, 0);
	}
	EXPECT_EQ(Tags(), (std::vector<int> { 1 }));
	EXPECT_FALSE(manual);
}

}
}
