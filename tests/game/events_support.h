#pragma once
// The event-handler tests' world: the script class StaticEventHandler with
// one empty virtual per event (as the script package declares them), test
// handler classes derived at run time whose overrides are small scripts that
// report each call to a native recorder, and two levels.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../scripting/vm/vm_builder.h"
#include "../scripting/vm/vmcall_support.h"
#include "world/actor.h"
#include "console/cvars.h"
#include "game/network/network.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "level/events.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "../objects/objects_support.h"
#include "console/printf.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace eventstest
{

// One call that a test override reported.
struct Call
{
	DStaticEventHandler* Handler;
	void* Record;
	int Tag;
};

using objectstest::PrintCapture;

class EventWorld : public ::testing::Test
{
public:
	// What the recorder native does with each call; its answer is what the
	// override returns.
	static inline std::function<int(const Call&)> OnCall;
	static inline std::vector<Call> Calls;

protected:
	void SetUp() override
	{
		objectstest::StartRegistry();
		PType::StaticInit();
		Calls.clear();
		OnCall = nullptr;
		DeclareEventVirtuals();
		recorder = calltest::NewNativeFunction("Test.Record", &Record);
		PClass::bVMOperational = true;
		gamestate = GS_LEVEL;
		Level = &primary;
		currentVMLevel = &primary;
		savegamerestore = false;
		consoleplayer = 0;
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
	}

	void TearDown() override
	{
		staticEventManager.Shutdown();
		primary.localEventManager.Shutdown();
		other.localEventManager.Shutdown();
		staticEventManager.Level = nullptr;
		gameinfo.EventHandlers.Clear();
		functions.clear();
		OnCall = nullptr;
		PClass::bVMOperational = false;
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		gamestate = GS_STARTUP;
		Level = nullptr;
		currentVMLevel = nullptr;
		savegamerestore = false;
		developer = 0;
	}

	static int Record(VMValue* params, int numparams, VMReturn* ret, int numret)
	{
		Call call { static_cast<DStaticEventHandler*>(params[0].a), numparams > 2 ? params[1].a : nullptr,
			params[numparams - 1].i };
		Calls.push_back(call);
		const int answer = OnCall ? OnCall(call) : 0;
		if (numret < 1)
		{
			return 0;
		}
		ret[0].SetInt(answer);
		return 1;
	}

	// The script class StaticEventHandler: one empty virtual per event,
	// slot = the event's number, the way the script package declares them.
	void DeclareEventVirtuals()
	{
		NewClassType(RUNTIME_CLASS(DObject));
		PClass* base = RUNTIME_CLASS(DStaticEventHandler);
		NewClassType(base);
		NewClassType(RUNTIME_CLASS(DEventHandler));
		TArray<PType*> none;
		PPrototype* prototype = NewPrototype(none, none);
		for (int i = 0; i < int(EventScript::Count); i++)
		{
			const auto event = EventScript(i);
			const char* name = EventScriptName(event);
			VMScriptFunction* empty = calltest::NewScriptFunction(name);
			const bool boolean = event == EventScript::UiProcess || event == EventScript::InputProcess;
			empty->Alloc(1, boolean ? 1 : 0, 0, 0, 0, 0);
			empty->Instructions[0] = boolean ? 0x00048065 : 0x00808065;
			if (boolean)
			{
				empty->IntConstants[0] = 0;
			}
			empty->VirtualSlot = uint32_t(i);
			empty->Prototype = prototype;
			auto* symbol = new PFunction(base->ScriptType, name);
			TArray<uint32_t> flags;
			TArray<FName> names;
			symbol->AddVariant(prototype, flags, names, empty, VARF_Method, 0);
			base->ScriptType->MemberSymbols.AddSymbol(symbol);
			base->Virtuals.Push(empty);
		}
		RUNTIME_CLASS(DEventHandler)->Virtuals = base->Virtuals;
	}

	// An override that reports (self, record, tag) to the recorder and
	// returns the recorder's answer.
	VMScriptFunction* Reporter(EventScript event, int tag)
	{
		const bool record = event != EventScript::OnRegister && event != EventScript::OnUnregister &&
			event != EventScript::OnEngineInitialize && event != EventScript::NewGame &&
			event != EventScript::WorldTick && event != EventScript::UiTick && event != EventScript::PostUiTick;
		vmtest::FunctionBuilder b;
		b.Regs(1, 0, 0, 2);
		b.MaxParam = 3;
		b.ArgTypes = record ? std::vector<uint8_t> { REGT_POINTER, REGT_POINTER } : std::vector<uint8_t> { REGT_POINTER };
		b.EmitBC(OP_PARAM, REGT_POINTER, 0);
		if (record)
		{
			b.EmitBC(OP_PARAM, REGT_POINTER, 1);
		}
		b.EmitABC(OP_PARAMI, tag);
		b.Emit(OP_CALL_K, b.KonstA(recorder), record ? 3 : 2, 1);
		b.Emit(OP_RESULT, 0, REGT_INT, 0);
		b.Emit(OP_RET, 0x80, REGT_INT, 0);
		return Keep(b.Make(EventScriptName(event)));
	}

	// A body of the given words (and integer constants), never run by a test
	// that passes.
	VMScriptFunction* Body(std::initializer_list<uint32_t> words, std::initializer_list<int> konst = {})
	{
		vmtest::FunctionBuilder b;
		b.ArgTypes = { REGT_POINTER, REGT_POINTER };
		for (uint32_t word : words)
		{
			b.EmitABC(int(word & 0xFF), int(word >> 8));
		}
		for (int value : konst)
		{
			b.KonstD(value);
		}
		return Keep(b.Make("Test.Body"));
	}

	VMScriptFunction* Keep(vmtest::ScriptFunctionPtr function)
	{
		VMScriptFunction* raw = function.get();
		functions.push_back(std::move(function));
		return raw;
	}

	struct Override
	{
		EventScript Event;
		int Tag;
	};

	// A handler class: static (StaticEventHandler) or per level (EventHandler).
	PClass* HandlerClass(const char* name, bool perLevel, std::initializer_list<Override> overrides)
	{
		PClass* parent = perLevel ? RUNTIME_CLASS(DEventHandler) : RUNTIME_CLASS(DStaticEventHandler);
		PClass* cls = parent->CreateDerivedClass(name, perLevel ? sizeof(DEventHandler) : sizeof(DStaticEventHandler));
		for (const Override& entry : overrides)
		{
			cls->Virtuals[size_t(entry.Event)] = Reporter(entry.Event, entry.Tag);
		}
		return cls;
	}

	static DStaticEventHandler* New(PClass* cls, int order = 0, bool ui = false, bool mouse = false)
	{
		auto* handler = static_cast<DStaticEventHandler*>(cls->CreateNew());
		handler->Order = order;
		handler->IsUiProcessor = ui;
		handler->RequireMouse = mouse;
		return handler;
	}

	static std::vector<int> Tags()
	{
		std::vector<int> tags;
		for (const Call& call : Calls)
		{
			tags.push_back(call.Tag);
		}
		return tags;
	}

	static std::vector<uint8_t> Written()
	{
		const uint8_t* data = TicCommandStream.CurrentData();
		return std::vector<uint8_t>(data, data + TicCommandStream.Used());
	}

	static AActor* NewActor()
	{
		auto* actor = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		actor->Flags |= FlagSpawned;
		return actor;
	}

	FLevelLocals primary;
	FLevelLocals other;
	VMNativeFunction* recorder = nullptr;
	std::vector<vmtest::ScriptFunctionPtr> functions;
};

}
