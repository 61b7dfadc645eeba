#pragma once
// Support for the tests of actors and of everything that moves them: script
// hooks answered by native doubles on fixture classes, a record of the draws
// that named random generators made, and a fixture that puts the
// process-wide simulation state back between cases. Header only: it needs the
// engine, which the support library does not link.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level/mapinfo/skills.h"
#include "scripting/frontend/actor_world.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/skins.h"
#include "world/state_labels.h"
#include "utility/random.h"

namespace testsupport
{

// Script virtual functions of the actor classes, answered by native
// functions. A hook is declared on the root class the first time it is named
// and gets the next slot of the root's table; each class that installs a
// double gets a table grown from its parent's, as the compiler would give it.
// Install on a parent before its subclasses, which copy its table, and
// declare every hook of a case before the engine first calls it: the engine
// looks a hook's slot up once per class registry.
class HookRegistry
{
public:
	explicit HookRegistry(PClassActor* rootClass) : root(rootClass) {}

	// The hook's slot in every table.
	unsigned Declare(const char* name)
	{
		for (const Hook& hook : hooks)
		{
			if (hook.name == name)
			{
				return hook.slot;
			}
		}
		const unsigned slot = root->Virtuals.Size();
		TArray<PType*> none;
		PPrototype* prototype = NewPrototype(none, none);
		auto* symbol = new PFunction(root->ScriptType, FName(name));
		TArray<uint32_t> argFlags;
		TArray<FName> argNames;
		// The declaration itself has no body: classes without a double of
		// their own fall back to the engine's native default.
		VMNativeFunction* declared = NewNative((std::string(root->TypeName()) + "." + name).c_str(), nullptr);
		declared->Prototype = prototype;
		declared->VirtualSlot = slot;
		symbol->AddVariant(prototype, argFlags, argNames, declared, VARF_Method | VARF_Virtual, 0);
		EXPECT_NE(root->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr) << name;
		root->Virtuals.Push(nullptr);
		hooks.push_back({ name, slot });
		return slot;
	}

	// entry answers the hook for cls and the classes derived from it later.
	VMNativeFunction* Install(PClassActor* cls, const char* name, VMNativeFunction::NativeCallType entry)
	{
		const unsigned slot = Declare(name);
		Grow(cls, slot + 1);
		VMNativeFunction* function = NewNative((std::string(cls->TypeName()) + "." + name).c_str(), entry);
		function->VirtualSlot = slot;
		cls->Virtuals[slot] = function;
		return function;
	}

	// Empties cls's slot again: it then runs the native default.
	void Remove(PClassActor* cls, const char* name)
	{
		const unsigned slot = Declare(name);
		Grow(cls, slot + 1);
		cls->Virtuals[slot] = nullptr;
	}

private:
	struct Hook
	{
		std::string name;
		unsigned slot;
	};

	static VMNativeFunction* NewNative(const char* displayName, VMNativeFunction::NativeCallType entry)
	{
		// In the class-data arena, so that the registry's shut-down ends it.
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* function = ::new (memory) VMNativeFunction(entry, FName(displayName));
		function->DisplayName = displayName;
		return function;
	}

	void Grow(PClass* cls, unsigned size)
	{
		if (cls != root && cls->ParentClass != nullptr && cls->Virtuals.Size() < size)
		{
			Grow(cls->ParentClass, size);
			for (unsigned i = cls->Virtuals.Size(); i < cls->ParentClass->Virtuals.Size(); i++)
			{
				cls->Virtuals.Push(cls->ParentClass->Virtuals[i]);
			}
		}
		while (cls->Virtuals.Size() < size)
		{
			cls->Virtuals.Push(nullptr);
		}
	}

	PClassActor* root;
	std::vector<Hook> hooks;
};

// A hit as an actor's "DamageMobj" override receives it; tests answer the
// hook with a native double that records these.
struct DamageHookCall
{
	AActor* target;
	AActor* inflictor;
	AActor* source;
	int damage;
	FName type;
	int flags;
};

inline DamageHookCall DamageHookArguments(const VMValue* params)
{
	return { static_cast<AActor*>(params[0].a), static_cast<AActor*>(params[1].a), static_cast<AActor*>(params[2].a),
		params[3].i, FName(ENamedName(params[4].i)), params[5].i };
}

// A double's integer answer, when the caller takes one.
inline int AnswerHook(VMReturn* ret, int numret, int value)
{
	if (numret < 1)
	{
		return 0;
	}
	ret[0].SetInt(value);
	return 1;
}

// The targets the recording "DamageMobj" double below was called for.
inline std::vector<AActor*> DamagedTargets;

// A things' "DamageMobj" double: the target is recorded and the hit dealt in
// full, health untouched.
inline int RecordDamagedTarget(VMValue* params, int, VMReturn* ret, int numret)
{
	const DamageHookCall hit = DamageHookArguments(params);
	DamagedTargets.push_back(hit.target);
	return AnswerHook(ret, numret, hit.damage);
}

// The draws that named game-side generators make between Start and Draws.
// A generator cannot be watched while it draws, so each is copied at Start
// and the copy is run forward until it reaches the live generator: what it
// yields on the way is exactly what was drawn, in order. Draws of different
// generators are listed generator by generator, in the order given.
class DrawRecorder
{
public:
	struct Draw
	{
		std::string name;
		// The raw 32-bit draw; the engine's operations turn it into their
		// numbers (a modulo, the low 8 bits...).
		uint32_t value;
		bool operator==(const Draw& other) const = default;
	};

	explicit DrawRecorder(std::initializer_list<const char*> generatorNames)
	{
		for (const char* name : generatorNames)
		{
			watched.push_back({ name, FRandom::StaticFindRNG(name, false), SFMTObj() });
		}
		Start();
	}

	void Start()
	{
		for (Watched& generator : watched)
		{
			generator.start = *generator.live;
		}
	}

	// Every draw since Start. A generator that ran more than limit draws
	// ahead is reported as a failure.
	std::vector<Draw> Draws(int limit = 100000) const
	{
		std::vector<Draw> draws;
		for (const Watched& generator : watched)
		{
			SFMTObj replay = generator.start;
			int count = 0;
			while (!SameStream(replay, *generator.live))
			{
				if (++count > limit)
				{
					ADD_FAILURE() << generator.name << " drew more than " << limit << " numbers";
					break;
				}
				draws.push_back({ generator.name, replay.GenRand32() });
			}
		}
		return draws;
	}

	std::vector<uint32_t> Draws(const char* name) const
	{
		std::vector<uint32_t> values;
		for (const Draw& draw : Draws())
		{
			if (draw.name == name)
			{
				values.push_back(draw.value);
			}
		}
		return values;
	}

private:
	struct Watched
	{
		std::string name;
		FRandom* live;
		SFMTObj start;
	};

	static bool SameStream(const SFMTObj& a, const SFMTObj& b)
	{
		if (a.outputIndex != b.outputIndex)
		{
			return false;
		}
		for (int i = 0; i < SFMTObj::N32; i++)
		{
			if (a.stateWords[i] != b.stateWords[i])
			{
				return false;
			}
		}
		return true;
	}

	std::vector<Watched> watched;
};

// The draws the monster code reports to its observer hook, in order: the
// generator's name and the value drawn. Fixtures clear it and install
// RecordMonsterDraw in their set-up.
inline std::vector<std::pair<std::string, int>> MonsterDraws;

inline void RecordMonsterDraw(const char* name, int value)
{
	MonsterDraws.push_back({ name, value });
}

// All the process-wide simulation state that a case may change, put
// back to what a fresh engine has: no skills, no skins, no state labels or
// state blocks, no players, generators reseeded from seed 0, no world-link
// calls counted.
inline void ResetSimulationState()
{
	SkillList.Clear();
	skill = 0;
	PlayerSkins.Clear();
	ClearStateLabels();
	ClearOwnedStates();
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		players[i].~player_t();
		::new (&players[i]) player_t();
		playeringame[i] = false;
	}
	rngseed = 0;
	FRandom::StaticClearRandom();
	AActor::UnlinkCount = 0;
	AActor::LinkCount = 0;
}

// The actor world of the front-end tests (class registry, the native Actor
// class with its script type, defaults and flag tables), with the
// simulation state reset before and after each case and a hook registry on
// the Actor class.
class ActorFixture : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ResetSimulationState();
		ActorWorld::SetUp();
		hooks = std::make_unique<HookRegistry>(actor);
	}

	void TearDown() override
	{
		hooks.reset();
		ResetSimulationState();
		ActorWorld::TearDown();
	}

	AActor* Spawn(PClassActor* cls = nullptr) { return static_cast<AActor*>((cls != nullptr ? cls : actor)->CreateNew()); }

	// A plain (not virtual) script function of cls, without parameters,
	// answered by entry: what game code finds with FindFunction.
	static void AddScriptFunction(PClassActor* cls, const char* name, VMNativeFunction::NativeCallType entry)
	{
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* function = ::new (memory) VMNativeFunction(entry, FName(name));
		function->DisplayName = name;
		TArray<PType*> none;
		function->Prototype = NewPrototype(none, none);
		auto* symbol = new PFunction(cls->ScriptType, FName(name));
		TArray<uint32_t> argFlags;
		TArray<FName> argNames;
		symbol->AddVariant(function->Prototype, argFlags, argNames, function, VARF_Method, 0);
		ASSERT_NE(cls->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);
	}

	std::unique_ptr<HookRegistry> hooks;
};

}
