#include "level/events.h"

#include <cstdlib>

#include "world/actor.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "world/world_state.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "console/printf.h"
#include "world/viewpoint.h"
#include "objects/serializer.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

IMPLEMENT_CLASS(DStaticEventHandler, false, true)
IMPLEMENT_CLASS(DEventHandler, false, false)

IMPLEMENT_POINTERS_START(DStaticEventHandler)
	IMPLEMENT_POINTER(prev)
	IMPLEMENT_POINTER(next)
IMPLEMENT_POINTERS_END

EventManager staticEventManager;

namespace
{

constexpr uint32_t NoSlot = 0xFFFFFFFFu;
// A body that is nothing but "return": the compiler's form of an empty override.
constexpr uint32_t ReturnNothing = 0x00808065;
// A body that is nothing but "return false" (integer constant 0).
constexpr uint32_t ReturnFalse = 0x00048065;

struct ScriptEventEntry
{
	const char* Name;
	uint32_t EmptyWord;
	uint32_t Slot;
};

ScriptEventEntry ScriptEvents[] = {
	{ "OnRegister", ReturnNothing, NoSlot },
	{ "OnUnregister", ReturnNothing, NoSlot },
	{ "OnEngineInitialize", ReturnNothing, NoSlot },
	{ "NewGame", ReturnNothing, NoSlot },
	{ "WorldLoaded", ReturnNothing, NoSlot },
	{ "WorldUnloaded", ReturnNothing, NoSlot },
	{ "WorldThingSpawned", ReturnNothing, NoSlot },
	{ "WorldThingDied", ReturnNothing, NoSlot },
	{ "WorldThingGround", ReturnNothing, NoSlot },
	{ "WorldThingRevived", ReturnNothing, NoSlot },
	{ "WorldThingDamaged", ReturnNothing, NoSlot },
	{ "WorldThingDestroyed", ReturnNothing, NoSlot },
	{ "WorldHitscanPreFired", ReturnNothing, NoSlot },
	{ "WorldHitscanFired", ReturnNothing, NoSlot },
	{ "WorldRailgunPreFired", ReturnNothing, NoSlot },
	{ "WorldRailgunFired", ReturnNothing, NoSlot },
	{ "WorldLinePreActivated", ReturnNothing, NoSlot },
	{ "WorldLineActivated", ReturnNothing, NoSlot },
	{ "WorldSectorDamaged", ReturnNothing, NoSlot },
	{ "WorldLineDamaged", ReturnNothing, NoSlot },
	{ "WorldLightning", ReturnNothing, NoSlot },
	{ "WorldTick", ReturnNothing, NoSlot },
	{ "PlayerEntered", ReturnNothing, NoSlot },
	{ "PlayerSpawned", ReturnNothing, NoSlot },
	{ "PlayerRespawning", ReturnNothing, NoSlot },
	{ "PlayerRespawned", ReturnNothing, NoSlot },
	{ "PlayerDied", ReturnNothing, NoSlot },
	{ "PlayerDisconnected", ReturnNothing, NoSlot },
	{ "UiProcess", ReturnFalse, NoSlot },
	{ "InputProcess", ReturnFalse, NoSlot },
	{ "NetworkProcess", ReturnNothing, NoSlot },
	{ "InterfaceProcess", ReturnNothing, NoSlot },
	{ "ConsoleProcess", ReturnNothing, NoSlot },
	{ "NetworkCommandProcess", ReturnNothing, NoSlot },
	{ "RenderOverlay", ReturnNothing, NoSlot },
	{ "RenderUnderlay", ReturnNothing, NoSlot },
	{ "UiTick", ReturnNothing, NoSlot },
	{ "PostUiTick", ReturnNothing, NoSlot },
	{ "CheckReplacement", ReturnNothing, NoSlot },
	{ "CheckReplacee", ReturnNothing, NoSlot },
};
static_assert(std::size(ScriptEvents) == size_t(EventScript::Count), "one entry per event");
static_assert(size_t(EventScript::Count) <= 64, "the override bits of a handler fit one word");

// A body whose first instruction returns what the event's default returns:
// nothing, or the integer constant 0. The instruction word names the
// constant's slot only, so the constant itself must be 0 too: "return true"
// has the same word as "return false".
bool IsEmptyBody(const VMScriptFunction* script, const ScriptEventEntry& entry)
{
	if (script->Instructions == nullptr || script->InstructionCount <= 0)
	{
		return true;
	}
	if (script->Instructions[0] != entry.EmptyWord)
	{
		return false;
	}
	if (entry.EmptyWord == ReturnNothing)
	{
		return true;
	}
	// The return's constant is the first integer constant.
	return script->NumKonstD > 0 && script->IntConstants != nullptr && script->IntConstants[0] == 0;
}

// The handler's override of the event, null when it has none or an empty
// one. The slot is looked up once and kept: until the script package
// declares the virtual there is nothing to keep.
VMFunction* FindOverride(DStaticEventHandler* handler, EventScript event)
{
	// After the class registry has shut down no class data may be read.
	PClass* base = RUNTIME_CLASS(DStaticEventHandler);
	if (base == nullptr)
	{
		return nullptr;
	}
	ScriptEventEntry& entry = ScriptEvents[size_t(event)];
	if (entry.Slot == NoSlot)
	{
		entry.Slot = GetVirtualIndex(base, entry.Name);
		if (entry.Slot == NoSlot)
		{
			return nullptr;
		}
	}
	PClass* cls = handler->GetClass();
	if (entry.Slot >= cls->Virtuals.Size())
	{
		return nullptr;
	}
	VMFunction* function = cls->Virtuals[entry.Slot];
	if (function == nullptr)
	{
		return nullptr;
	}
	if (!(function->VarFlags & VARF_Native) && IsEmptyBody(static_cast<VMScriptFunction*>(function), entry))
	{
		return nullptr;
	}
	return function;
}

// The one call path of every event: the handler first, the record second
// when the event has one, and at most one integer result.
bool CallScript(DStaticEventHandler* handler, EventScript event, void* record, int* result = nullptr)
{
	if (!handler->Overrides(event))
	{
		return false;
	}
	VMFunction* function = FindOverride(handler, event);
	if (function == nullptr)
	{
		return false;
	}
	VMValue params[2] = { VMValue(static_cast<DObject*>(handler)), VMValue(record) };
	VMReturn ret(result);
	VMCall(function, params, record != nullptr ? 2 : 1, &ret, result != nullptr ? 1 : 0);
	return true;
}

// The key codes of the eight mouse buttons.
bool IsMouseKey(int key)
{
	return key >= 256 && key <= 263;
}

// The GUI subtypes from the first mouse event on.
bool IsMouseGuiEvent(int subtype)
{
	return subtype >= 5 && subtype <= 24;
}

bool IsLive(AActor* actor)
{
	return actor != nullptr && !(actor->Flags & FlagDestroyed);
}

// A world event for every handler in dispatch order; ReadBack sees each
// handler's record after its call and ends the dispatch by answering true.
struct WorldDispatch
{
	EventScript Event;
	FWorldEvent* Fields;
	bool (*ReadBack)(WorldDispatch& dispatch, FWorldEvent& record, int result) = nullptr;
	void* Context = nullptr;
	bool WantsResult = false;
};

bool VisitWorld(DStaticEventHandler* handler, void* context)
{
	auto& dispatch = *static_cast<WorldDispatch*>(context);
	// Checked before the record is built: handlers without the override cost
	// one table lookup.
	if (!handler->Overrides(dispatch.Event))
	{
		return false;
	}
	FWorldEvent record = *dispatch.Fields;
	int result = 0;
	if (!handler->WorldEvent(dispatch.Event, record, dispatch.WantsResult ? &result : nullptr))
	{
		return false;
	}
	return dispatch.ReadBack != nullptr && dispatch.ReadBack(dispatch, record, result);
}

bool StopOnTrue(WorldDispatch&, FWorldEvent&, int result)
{
	return result != 0;
}

bool ReadNewDamage(WorldDispatch& dispatch, FWorldEvent& record, int)
{
	dispatch.Fields->Damage = dispatch.Fields->NewDamage = record.NewDamage;
	return false;
}

bool ReadShouldActivate(WorldDispatch& dispatch, FWorldEvent& record, int)
{
	dispatch.Fields->ShouldActivate = record.ShouldActivate;
	*static_cast<bool*>(dispatch.Context) = record.ShouldActivate;
	return false;
}

struct PlayerDispatch
{
	EventScript Event;
	int Number;
	bool IsReturn;
};

bool VisitPlayer(DStaticEventHandler* handler, void* context)
{
	auto& dispatch = *static_cast<PlayerDispatch*>(context);
	handler->PlayerEvent(dispatch.Event, dispatch.Number, dispatch.IsReturn);
	return false;
}

}

const char* EventScriptName(EventScript event)
{
	return size_t(event) < std::size(ScriptEvents) ? ScriptEvents[size_t(event)].Name : "";
}

// ---------------------------------------------------------------------------
// The handlers.

void DStaticEventHandler::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("next", next);
	arc("prev", prev);
	arc("Order", Order);
	arc("IsUiProcessor", IsUiProcessor);
	arc("RequireMouse", RequireMouse);
}

void DStaticEventHandler::OnDestroy()
{
	Destroying = true;
	if (owner != nullptr)
	{
		owner->UnregisterHandler(this);
	}
	Super::OnDestroy();
}

FLevelLocals* DStaticEventHandler::OwnerLevel() const
{
	return owner != nullptr ? owner->Level : nullptr;
}

bool DStaticEventHandler::Overrides(EventScript event)
{
	if (!OverridesKnown)
	{
		OverrideBits = 0;
		for (size_t i = 0; i < size_t(EventScript::Count); i++)
		{
			if (FindOverride(this, EventScript(i)) != nullptr)
			{
				OverrideBits |= uint64_t(1) << i;
			}
		}
		OverridesKnown = true;
	}
	return (OverrideBits >> size_t(event)) & 1;
}

void DStaticEventHandler::OnRegister()
{
	CallScript(this, EventScript::OnRegister, nullptr);
}

void DStaticEventHandler::OnUnregister()
{
	CallScript(this, EventScript::OnUnregister, nullptr);
}

void DStaticEventHandler::OnEngineInitialize()
{
	CallScript(this, EventScript::OnEngineInitialize, nullptr);
}

void DStaticEventHandler::NewGame()
{
	CallScript(this, EventScript::NewGame, nullptr);
}

void DStaticEventHandler::WorldTick()
{
	CallScript(this, EventScript::WorldTick, nullptr);
}

void DStaticEventHandler::UiTick()
{
	CallScript(this, EventScript::UiTick, nullptr);
}

void DStaticEventHandler::PostUiTick()
{
	CallScript(this, EventScript::PostUiTick, nullptr);
}

bool DStaticEventHandler::WorldEvent(EventScript event, FWorldEvent& record, int* result)
{
	FLevelLocals* level = OwnerLevel();
	record.IsSaveGame = savegamerestore;
	record.IsReopen = !savegamerestore && level != nullptr && level->fromsnapshot;
	return CallScript(this, event, &record, result);
}

void DStaticEventHandler::PlayerEvent(EventScript event, int number, bool isReturn)
{
	FPlayerEvent record;
	record.PlayerNumber = number;
	record.IsReturn = isReturn;
	CallScript(this, event, &record);
}

bool DStaticEventHandler::PlayerRespawning(int number)
{
	FPlayerEvent record;
	record.PlayerNumber = number;
	// A script that sets no result allows the respawn.
	int result = 1;
	CallScript(this, EventScript::PlayerRespawning, &record, &result);
	return result != 0;
}

bool DStaticEventHandler::UiProcess(const event_t* event)
{
	FUiEvent record(event);
	int result = 0;
	return CallScript(this, EventScript::UiProcess, &record, &result) && result != 0;
}

bool DStaticEventHandler::InputProcess(const event_t* event)
{
	FInputEvent record(event);
	int result = 0;
	return CallScript(this, EventScript::InputProcess, &record, &result) && result != 0;
}

void DStaticEventHandler::ConsoleEvent(int player, const FString& name, int arg1, int arg2, int arg3, bool manual,
	bool ui)
{
	const EventScript event = player >= 0 ? EventScript::NetworkProcess
		: ui ? EventScript::InterfaceProcess : EventScript::ConsoleProcess;
	if (!Overrides(event))
	{
		return;
	}
	FConsoleEvent record;
	record.Player = player;
	record.Name = name;
	record.Args[0] = arg1;
	record.Args[1] = arg2;
	record.Args[2] = arg3;
	record.IsManual = manual;
	CallScript(this, event, &record);
}

void DStaticEventHandler::NetCommand(FNetworkCommand& command)
{
	CallScript(this, EventScript::NetworkCommandProcess, &command);
}

void DStaticEventHandler::RenderEvent(EventScript event, EHudState state)
{
	if (!Overrides(event))
	{
		return;
	}
	FRenderEvent record;
	record.ViewPos[0] = MainViewpoint.Pos.X;
	record.ViewPos[1] = MainViewpoint.Pos.Y;
	record.ViewPos[2] = MainViewpoint.Pos.Z;
	record.ViewAngle = MainViewpoint.Angles.Yaw.Degrees();
	record.ViewPitch = MainViewpoint.Angles.Pitch.Degrees();
	record.ViewRoll = MainViewpoint.Angles.Roll.Degrees();
	record.FracTic = MainViewpoint.TicFrac;
	record.Camera = MainViewpoint.camera;
	record.HudState = state;
	CallScript(this, event, &record);
}

bool DStaticEventHandler::CheckReplacement(FReplaceEvent& record)
{
	return CallScript(this, EventScript::CheckReplacement, &record);
}

bool DStaticEventHandler::CheckReplacee(FReplacedEvent& record)
{
	return CallScript(this, EventScript::CheckReplacee, &record);
}

// ---------------------------------------------------------------------------
// The chain.

namespace
{

void ShutdownStaticHandlers()
{
	staticEventManager.Shutdown();
}

}

// Constant-initialised: the static manager links itself in during static
// initialisation, in whatever order the source files run.
constinit EventManager* EventManager::AllManagers = nullptr;

EventManager::EventManager(FLevelLocals* level) : Level(level)
{
	NextManager = AllManagers;
	if (AllManagers != nullptr)
	{
		AllManagers->PrevManager = this;
	}
	AllManagers = this;
}

EventManager::~EventManager()
{
	if (PrevManager != nullptr)
	{
		PrevManager->NextManager = NextManager;
	}
	else
	{
		AllManagers = NextManager;
	}
	if (NextManager != nullptr)
	{
		NextManager->PrevManager = PrevManager;
	}
}

void EventManager::MarkAllManagers()
{
	for (EventManager* manager = AllManagers; manager != nullptr; manager = manager->NextManager)
	{
		manager->Mark();
	}
}

bool EventManager::CheckHandler(DStaticEventHandler* handler)
{
	for (DStaticEventHandler* node = FirstEventHandler; node != nullptr; node = node->next)
	{
		if (node == handler)
		{
			return true;
		}
	}
	return false;
}

bool EventManager::IsStaticType(PClass* cls)
{
	return cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(DEventHandler));
}

bool EventManager::RegisterHandler(DStaticEventHandler* handler)
{
	if (handler == nullptr || (handler->Flags & FlagDestroyed) || CheckHandler(handler))
	{
		return false;
	}
	GC::AddMarkerFunc(MarkAllManagers);
	if (this == &staticEventManager)
	{
		static bool exitHookInstalled = false;
		if (!exitHookInstalled)
		{
			// Installed after the registries' own statics were built, so it
			// runs before they are torn down.
			std::atexit(ShutdownStaticHandlers);
			exitHookInstalled = true;
		}
	}

	handler->OnRegister();
	handler->owner = this;

	DStaticEventHandler* before = nullptr;
	for (DStaticEventHandler* node = FirstEventHandler; node != nullptr; node = node->next)
	{
		if (node->Order > handler->Order)
		{
			before = node;
			break;
		}
	}
	if (before != nullptr)
	{
		DStaticEventHandler* after = before->prev;
		handler->next = before;
		handler->prev = after;
		GC::WriteBarrier(handler, before);
		GC::WriteBarrier(handler, after);
		before->prev = handler;
		GC::WriteBarrier(before, handler);
		if (after != nullptr)
		{
			after->next = handler;
			GC::WriteBarrier(after, handler);
		}
		else
		{
			FirstEventHandler = handler;
			GC::WriteBarrier(handler);
		}
	}
	else
	{
		handler->prev = LastEventHandler;
		handler->next = nullptr;
		GC::WriteBarrier(handler, LastEventHandler);
		if (LastEventHandler != nullptr)
		{
			LastEventHandler->next = handler;
			GC::WriteBarrier(LastEventHandler, handler);
		}
		else
		{
			FirstEventHandler = handler;
		}
		LastEventHandler = handler;
		GC::WriteBarrier(handler);
	}

	// Static handlers never enter a savegame.
	if (handler->IsStaticHandler())
	{
		handler->Flags |= FlagTransient;
	}
	return true;
}

bool EventManager::UnregisterHandler(DStaticEventHandler* handler)
{
	if (handler == nullptr || (handler->Flags & FlagDestroyed) || !CheckHandler(handler))
	{
		return false;
	}
	handler->OnUnregister();

	DStaticEventHandler* before = handler->prev;
	DStaticEventHandler* after = handler->next;
	if (before != nullptr)
	{
		before->next = after;
		GC::WriteBarrier(before, after);
	}
	if (after != nullptr)
	{
		after->prev = before;
		GC::WriteBarrier(after, before);
	}
	if (FirstEventHandler == handler)
	{
		FirstEventHandler = after;
		GC::WriteBarrier(after);
	}
	if (LastEventHandler == handler)
	{
		LastEventHandler = before;
		GC::WriteBarrier(before);
	}

	if (handler->IsStaticHandler())
	{
		handler->Flags &= ~uint32_t(FlagTransient);
		if (!handler->Destroying)
		{
			handler->Destroy();
		}
	}
	return true;
}

void EventManager::InitHandler(PClass* cls)
{
	if (Find(cls) != nullptr)
	{
		return;
	}
	RegisterHandler(static_cast<DStaticEventHandler*>(cls->CreateNew()));
}

namespace
{

PClass* FindHandlerClass(const FString& name)
{
	PClass* cls = PClass::FindClass(FName(name.GetChars(), true));
	if (cls == nullptr)
	{
		I_Error("Fatal: unknown event handler class %s", name.GetChars());
	}
	if (!cls->IsDescendantOf(RUNTIME_CLASS(DStaticEventHandler)))
	{
		I_Error("Fatal: event handler class %s is not derived from StaticEventHandler", name.GetChars());
	}
	return cls;
}

}

void EventManager::InitStaticHandlers(FLevelLocals* level, bool map)
{
	// A restored level brings its own handlers, and the static ones stay.
	if (savegamerestore)
	{
		return;
	}
	Shutdown();
	Level = level;

	for (const FString& name : gameinfo.EventHandlers)
	{
		PClass* cls = FindHandlerClass(name);
		if (IsStaticType(cls) != map)
		{
			InitHandler(cls);
		}
	}
	if (!map || level == nullptr || level->info == nullptr)
	{
		return;
	}
	for (const FString& name : level->info->EventHandlers)
	{
		PClass* cls = FindHandlerClass(name);
		if (IsStaticType(cls))
		{
			I_Error("Fatal: invalid event handler class %s in MAPINFO!\nMap-specific event handlers cannot be static.\n",
				name.GetChars());
		}
		InitHandler(cls);
	}
}

void EventManager::Shutdown()
{
	TArray<DStaticEventHandler*> handlers;
	for (DStaticEventHandler* node = LastEventHandler; node != nullptr; node = node->prev)
	{
		handlers.Push(node);
	}
	for (DStaticEventHandler* handler : handlers)
	{
		if (!(handler->Flags & FlagDestroyed))
		{
			handler->Destroy();
		}
	}
	FirstEventHandler = LastEventHandler = nullptr;
}

void EventManager::CallOnRegister()
{
	for (DStaticEventHandler* handler = FirstEventHandler; handler != nullptr; handler = handler->next)
	{
		handler->OnRegister();
	}
}

bool EventManager::ShouldCallStatic(bool)
{
	return this != &staticEventManager && Level == ::Level;
}

void EventManager::Mark()
{
	GC::Mark(FirstEventHandler);
	GC::Mark(LastEventHandler);
}

DStaticEventHandler* EventManager::Find(PClass* cls)
{
	for (DStaticEventHandler* handler = FirstEventHandler; handler != nullptr; handler = handler->next)
	{
		if (handler->GetClass() == cls)
		{
			return handler;
		}
	}
	return nullptr;
}

bool EventManager::VisitChain(bool reversed, Visitor visit, void* context)
{
	for (DStaticEventHandler* handler = reversed ? LastEventHandler : FirstEventHandler; handler != nullptr;
		 handler = reversed ? handler->prev : handler->next)
	{
		if (visit(handler, context))
		{
			return true;
		}
	}
	return false;
}

bool EventManager::VisitStaticThenOwn(Visitor visit, void* context)
{
	if (ShouldCallStatic(false) && staticEventManager.VisitChain(false, visit, context))
	{
		return true;
	}
	return VisitChain(false, visit, context);
}

bool EventManager::Listens(EventScript event)
{
	for (DStaticEventHandler* handler = FirstEventHandler; handler != nullptr; handler = handler->next)
	{
		if (handler->Overrides(event))
		{
			return true;
		}
	}
	return ShouldCallStatic(false) && staticEventManager.Listens(event);
}

// ---------------------------------------------------------------------------
// Start-up and game events.

void EventManager::OnEngineInitialize()
{
	VisitChain(false, [](DStaticEventHandler* handler, void*) {
		if (handler->IsStaticHandler())
		{
			handler->OnEngineInitialize();
		}
		return false;
	}, nullptr);
}

void EventManager::NewGame()
{
	VisitChain(false, [](DStaticEventHandler* handler, void*) {
		handler->NewGame();
		return false;
	}, nullptr);
}

// ---------------------------------------------------------------------------
// World events.

void EventManager::WorldLoaded()
{
	FWorldEvent fields;
	WorldDispatch dispatch { EventScript::WorldLoaded, &fields };
	VisitChain(false, [](DStaticEventHandler* handler, void* context) {
		// A restored level's handlers saw the level loaded when it was new.
		if (savegamerestore && !handler->IsStaticHandler())
		{
			return false;
		}
		return VisitWorld(handler, context);
	}, &dispatch);
}

void EventManager::WorldUnloaded(const FString& nextMap)
{
	FWorldEvent fields;
	fields.NextMap = nextMap;
	WorldDispatch dispatch { EventScript::WorldUnloaded, &fields };
	VisitChain(true, VisitWorld, &dispatch);
}

void EventManager::WorldThingSpawned(AActor* actor)
{
	if (!IsLive(actor) || !Listens(EventScript::WorldThingSpawned))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	WorldDispatch dispatch { EventScript::WorldThingSpawned, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldThingDied(AActor* actor, AActor* inflictor)
{
	if (!IsLive(actor) || !Listens(EventScript::WorldThingDied))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	fields.Inflictor = inflictor;
	WorldDispatch dispatch { EventScript::WorldThingDied, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldThingGround(AActor* actor, FState* crushedState)
{
	if (!IsLive(actor) || !Listens(EventScript::WorldThingGround))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	fields.CrushedState = crushedState;
	WorldDispatch dispatch { EventScript::WorldThingGround, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldThingRevived(AActor* actor)
{
	if (!IsLive(actor) || !Listens(EventScript::WorldThingRevived))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	WorldDispatch dispatch { EventScript::WorldThingRevived, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldThingDamaged(AActor* actor, AActor* inflictor, AActor* source, int damage, FName damageType,
	int flags, double angle)
{
	if (!IsLive(actor) || !Listens(EventScript::WorldThingDamaged))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	fields.Inflictor = inflictor;
	fields.DamageSource = source;
	fields.Damage = damage;
	fields.DamageType = damageType;
	fields.DamageFlags = flags;
	fields.DamageAngle = angle;
	WorldDispatch dispatch { EventScript::WorldThingDamaged, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldThingDestroyed(AActor* actor)
{
	auto spawnedAndLive = [](AActor* thing) {
		return thing != nullptr && (thing->Flags & FlagSpawned) && !(thing->Flags & FlagDestroyed);
	};
	if (!spawnedAndLive(actor) || !Listens(EventScript::WorldThingDestroyed))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	WorldDispatch dispatch { EventScript::WorldThingDestroyed, &fields };
	VisitChain(true, VisitWorld, &dispatch);
	// A handler of this level may have destroyed it in the meantime.
	if (ShouldCallStatic(false) && spawnedAndLive(actor))
	{
		staticEventManager.VisitChain(true, VisitWorld, &dispatch);
	}
}

bool EventManager::WorldHitscanPreFired(AActor* actor, double angle, double distance, double pitch, int damage,
	FName damageType, PClassActor* puffType, int flags, double z, double offsetForward, double offsetSide)
{
	if (!IsLive(actor) || !Listens(EventScript::WorldHitscanPreFired))
	{
		return false;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	fields.AttackAngle = angle;
	fields.AttackDistance = distance;
	fields.AttackPitch = pitch;
	fields.Damage = damage;
	fields.DamageType = damageType;
	fields.AttackPuffType = puffType;
	fields.AttackLineFlags = flags;
	fields.AttackZ = z;
	fields.AttackOffsetForward = offsetForward;
	fields.AttackOffsetSide = offsetSide;
	WorldDispatch dispatch { EventScript::WorldHitscanPreFired, &fields, StopOnTrue, nullptr, true };
	return VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::AttackFired(EventScript event, AActor* actor, const FEventVector& attackPos,
	const FEventVector& hitPos, AActor* inflictor, int flags)
{
	if (!IsLive(actor) || !Listens(event))
	{
		return;
	}
	FWorldEvent fields;
	fields.Thing = actor;
	fields.AttackPos = attackPos;
	fields.DamagePosition = hitPos;
	fields.Inflictor = inflictor;
	fields.AttackLineFlags = flags;
	WorldDispatch dispatch { event, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldHitscanFired(AActor* actor, const FEventVector& attackPos, const FEventVector& hitPos,
	AActor* inflictor, int flags)
{
	AttackFired(EventScript::WorldHitscanFired, actor, attackPos, hitPos, inflictor, flags);
}

bool EventManager::WorldRailgunPreFired(FName damageType, PClassActor* puffType, const FRailParams& rail)
{
	auto* source = rail.source;
	if (!IsLive(source))
	{
		return false;
	}
	FWorldEvent fields;
	fields.Thing = source;
	fields.Damage = rail.damage;
	fields.DamageType = damageType;
	fields.AttackAngle = source->Angles.Yaw + rail.angleoffset;
	fields.AttackPitch = source->Angles.Pitch + rail.pitchoffset;
	fields.AttackDistance = rail.distance;
	fields.AttackOffsetForward = 0;
	fields.AttackOffsetSide = rail.offset_xy;
	fields.AttackZ = rail.offset_z;
	fields.AttackPuffType = puffType;
	fields.RailParams = rail;
	fields.RailParams.puff = puffType;
	WorldDispatch dispatch { EventScript::WorldRailgunPreFired, &fields, StopOnTrue, nullptr, true };
	return VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldRailgunFired(AActor* actor, const FEventVector& attackPos, const FEventVector& hitPos,
	AActor* inflictor, int flags)
{
	AttackFired(EventScript::WorldRailgunFired, actor, attackPos, hitPos, inflictor, flags);
}

void EventManager::WorldLinePreActivated(line_t* line, AActor* actor, int activationType, bool* shouldActivate)
{
	FWorldEvent fields;
	fields.Thing = actor;
	fields.ActivatedLine = line;
	fields.ActivationType = activationType;
	fields.ShouldActivate = *shouldActivate;
	WorldDispatch dispatch { EventScript::WorldLinePreActivated, &fields, ReadShouldActivate, shouldActivate };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldLineActivated(line_t* line, AActor* actor, int activationType)
{
	FWorldEvent fields;
	fields.Thing = actor;
	fields.ActivatedLine = line;
	fields.ActivationType = activationType;
	WorldDispatch dispatch { EventScript::WorldLineActivated, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

int EventManager::WorldSectorDamaged(sector_t* sector, AActor* source, int damage, FName damageType, int part,
	const FEventVector& position, bool isRadius)
{
	FWorldEvent fields;
	fields.DamageSource = source;
	fields.DamageSector = sector;
	fields.Damage = fields.NewDamage = damage;
	fields.DamageType = damageType;
	fields.DamageSectorPart = part;
	fields.DamagePosition = position;
	fields.DamageIsRadius = isRadius;
	WorldDispatch dispatch { EventScript::WorldSectorDamaged, &fields, ReadNewDamage };
	VisitStaticThenOwn(VisitWorld, &dispatch);
	return fields.NewDamage;
}

int EventManager::WorldLineDamaged(line_t* line, AActor* source, int damage, FName damageType, int side,
	const FEventVector& position, bool isRadius)
{
	FWorldEvent fields;
	fields.DamageSource = source;
	fields.DamageLine = line;
	fields.Damage = fields.NewDamage = damage;
	fields.DamageType = damageType;
	fields.DamageLineSide = side;
	fields.DamagePosition = position;
	fields.DamageIsRadius = isRadius;
	WorldDispatch dispatch { EventScript::WorldLineDamaged, &fields, ReadNewDamage };
	VisitStaticThenOwn(VisitWorld, &dispatch);
	return fields.NewDamage;
}

void EventManager::WorldLightning()
{
	FWorldEvent fields;
	WorldDispatch dispatch { EventScript::WorldLightning, &fields };
	VisitStaticThenOwn(VisitWorld, &dispatch);
}

void EventManager::WorldTick()
{
	VisitStaticThenOwn([](DStaticEventHandler* handler, void*) {
		handler->WorldTick();
		return false;
	}, nullptr);
}

// ---------------------------------------------------------------------------
// Player events.

void EventManager::PlayerEntered(int number, bool fromHub)
{
	// A restored game's players entered when it was saved.
	if (savegamerestore && !fromHub)
	{
		return;
	}
	PlayerDispatch dispatch { EventScript::PlayerEntered, number, fromHub };
	VisitStaticThenOwn(VisitPlayer, &dispatch);
}

void EventManager::PlayerSpawned(int number)
{
	PlayerDispatch dispatch { EventScript::PlayerSpawned, number, false };
	VisitStaticThenOwn(VisitPlayer, &dispatch);
}

bool EventManager::PlayerRespawning(int number)
{
	// Visiting stops at the first handler that refuses.
	return !VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		return !handler->PlayerRespawning(*static_cast<int*>(context));
	}, &number);
}

void EventManager::PlayerRespawned(int number)
{
	PlayerDispatch dispatch { EventScript::PlayerRespawned, number, false };
	VisitStaticThenOwn(VisitPlayer, &dispatch);
}

void EventManager::PlayerDied(int number)
{
	PlayerDispatch dispatch { EventScript::PlayerDied, number, false };
	VisitStaticThenOwn(VisitPlayer, &dispatch);
}

void EventManager::PlayerDisconnected(int number)
{
	PlayerDispatch dispatch { EventScript::PlayerDisconnected, number, false };
	VisitChain(true, VisitPlayer, &dispatch);
	if (ShouldCallStatic(false))
	{
		staticEventManager.VisitChain(true, VisitPlayer, &dispatch);
	}
}

// ---------------------------------------------------------------------------
// Input, console, network, rendering and replacement events.

bool EventManager::ResponderChain(const event_t* event)
{
	bool uiProcessors = false;
	for (DStaticEventHandler* handler = LastEventHandler; handler != nullptr; handler = handler->prev)
	{
		if (handler->IsUiProcessor)
		{
			uiProcessors = true;
			break;
		}
	}
	if (uiProcessors)
	{
		// The UI owns the mouse while a processor is active.
		if (event->type == EV_Mouse || ((event->type == EV_KeyDown || event->type == EV_KeyUp) && IsMouseKey(event->data1)))
		{
			return true;
		}
	}
	if (event->type == EV_GUI_Event)
	{
		const bool mouse = IsMouseGuiEvent(event->subtype);
		// The link is read after the call, as in every dispatch: a handler that
		// unregisters itself keeps its links and leads on to its old neighbour.
		for (DStaticEventHandler* handler = LastEventHandler; handler != nullptr; handler = handler->prev)
		{
			if (handler->IsUiProcessor && (!mouse || handler->RequireMouse) && handler->UiProcess(event))
			{
				return true;
			}
		}
		return false;
	}
	for (DStaticEventHandler* handler = LastEventHandler; handler != nullptr; handler = handler->prev)
	{
		if (!handler->IsUiProcessor && handler->InputProcess(event))
		{
			return true;
		}
	}
	return false;
}

bool EventManager::Responder(const event_t* event)
{
	if (ResponderChain(event))
	{
		return true;
	}
	return ShouldCallStatic(false) && staticEventManager.ResponderChain(event);
}

void EventManager::Console(int player, FString name, int arg1, int arg2, int arg3, bool manual, bool ui)
{
	struct ConsoleDispatch
	{
		int Player;
		const FString* Name;
		int Args[3];
		bool Manual;
		bool Ui;
	} dispatch { player, &name, { arg1, arg2, arg3 }, manual, ui };
	VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		auto& call = *static_cast<ConsoleDispatch*>(context);
		handler->ConsoleEvent(call.Player, *call.Name, call.Args[0], call.Args[1], call.Args[2], call.Manual, call.Ui);
		return false;
	}, &dispatch);
}

void EventManager::NetCommand(FNetworkCommand& command)
{
	VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		auto& received = *static_cast<FNetworkCommand*>(context);
		handler->NetCommand(received);
		// Every handler reads the command from its start.
		received.ReadPosition = 0;
		return false;
	}, &command);
}

void EventManager::RenderOverlay(EHudState state)
{
	VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		handler->RenderEvent(EventScript::RenderOverlay, *static_cast<EHudState*>(context));
		return false;
	}, &state);
}

void EventManager::RenderUnderlay(EHudState state)
{
	VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		handler->RenderEvent(EventScript::RenderUnderlay, *static_cast<EHudState*>(context));
		return false;
	}, &state);
}

void EventManager::UiTick()
{
	VisitStaticThenOwn([](DStaticEventHandler* handler, void*) {
		handler->UiTick();
		return false;
	}, nullptr);
}

void EventManager::PostUiTick()
{
	VisitStaticThenOwn([](DStaticEventHandler* handler, void*) {
		handler->PostUiTick();
		return false;
	}, nullptr);
}

bool EventManager::CheckReplacement(PClassActor* replacee, PClassActor** replacement)
{
	struct ReplacementDispatch
	{
		PClassActor* Replacee;
		PClassActor** Replacement;
		bool Final;
	} dispatch { replacee, replacement, false };
	VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		auto& call = *static_cast<ReplacementDispatch*>(context);
		FReplaceEvent record;
		record.Replacee = call.Replacee;
		record.Replacement = *call.Replacement;
		record.IsFinal = call.Final;
		if (handler->CheckReplacement(record))
		{
			// A handler that names the replacee itself leaves the replacement alone.
			if (record.Replacement != call.Replacee)
			{
				*call.Replacement = record.Replacement;
			}
			call.Final = record.IsFinal;
		}
		return false;
	}, &dispatch);
	return dispatch.Final;
}

bool EventManager::CheckReplacee(PClassActor** replacee, PClassActor* replacement)
{
	struct ReplaceeDispatch
	{
		PClassActor** Replacee;
		PClassActor* Replacement;
		bool Final;
	} dispatch { replacee, replacement, false };
	VisitStaticThenOwn([](DStaticEventHandler* handler, void* context) {
		auto& call = *static_cast<ReplaceeDispatch*>(context);
		FReplacedEvent record;
		record.Replacee = *call.Replacee;
		record.Replacement = call.Replacement;
		record.IsFinal = call.Final;
		if (handler->CheckReplacee(record))
		{
			if (record.Replacee != call.Replacement)
			{
				*call.Replacee = record.Replacee;
			}
			call.Final = record.IsFinal;
		}
		return false;
	}, &dispatch);
	return dispatch.Final;
}

bool EventManager::CheckUiProcessors()
{
	return VisitStaticThenOwn([](DStaticEventHandler* handler, void*) { return handler->IsUiProcessor; }, nullptr);
}

bool EventManager::CheckRequireMouse()
{
	return VisitStaticThenOwn([](DStaticEventHandler* handler, void*) {
		return handler->IsUiProcessor && handler->RequireMouse;
	}, nullptr);
}

// ---------------------------------------------------------------------------
// Console commands.

namespace
{

// "event" and "interfaceevent": one to four words after the command word.
void RunConsoleEventCommand(FCommandLine& argv, bool ui, const char* usage)
{
	const int argc = argv.argc();
	if (argc < 2 || argc > 5)
	{
		Printf("%s", usage);
		return;
	}
	int args[3] = { 0, 0, 0 };
	for (int i = 2; i < argc; i++)
	{
		args[i - 2] = atoi(argv[i]);
	}
	if (Level != nullptr)
	{
		Level->localEventManager.Console(-1, argv[1], args[0], args[1], args[2], true, ui);
	}
}

}

CCMD(event)
{
	RunConsoleEventCommand(argv, false, "Usage: event <name> [arg1] [arg2] [arg3]\n");
}

CCMD(interfaceevent)
{
	RunConsoleEventCommand(argv, true, "Usage: interfaceevent <name> [arg1] [arg2] [arg3]\n");
}
