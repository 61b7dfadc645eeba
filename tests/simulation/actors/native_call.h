#pragma once
// Calls an actor native through its registration record, as the VM does,
// and the recorders of the services and hits the actor natives cause.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "scripting/frontend/actor_world.h"
#include "scripting/vm/value.h"
#include "simulation/actors/natives/native_services.h"
#include "support/actor_fixtures.h"

namespace nativetest
{

// The integer result of the native (0 when it has none).
inline int CallActorNative(const char* name, std::initializer_list<VMValue> args)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", name);
	EXPECT_NE(record, nullptr) << name;
	if (record == nullptr)
	{
		return 0;
	}
	std::vector<VMValue> params(args);
	int result = 0;
	VMReturn ret(&result);
	record->Entry(params.data(), int(params.size()), &ret, 1);
	return result;
}

// The pointer result of the native (null when it has none).
inline void* CallActorNativePointer(const char* name, std::initializer_list<VMValue> args)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", name);
	EXPECT_NE(record, nullptr) << name;
	if (record == nullptr)
	{
		return nullptr;
	}
	std::vector<VMValue> params(args);
	void* result = nullptr;
	VMReturn ret(&result);
	record->Entry(params.data(), int(params.size()), &ret, 1);
	return result;
}

struct ServiceCall
{
	std::string what;
	AActor* actor = nullptr;
	AActor* other = nullptr;
	AActor* source = nullptr;
	int amount = 0;
	int flags = 0;
	FName type = NAME_None;
	TVector3<double> pos{ 0, 0, 0 };
	double angle = 0;
	double pitch = 0;
};

// The hits the actor natives deal, in order: they reach the actors' own
// "DamageMobj", which records them and deals them in full, health untouched.
struct RecordingServices
{
	static inline std::vector<ServiceCall> Calls;

	// The hits are recorded for the classes given and those derived from
	// them later.
	static void Install(testsupport::HookRegistry& hooks, std::initializer_list<PClassActor*> hitClasses)
	{
		Calls.clear();
		for (PClassActor* cls : hitClasses)
		{
			hooks.Install(cls, "DamageMobj", RecordHit);
		}
		ActorNativeServices = DefaultActorNativeServices();
	}

	static void Remove() { ActorNativeServices = DefaultActorNativeServices(); }

	static int RecordHit(VMValue* params, int, VMReturn* ret, int numret)
	{
		const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
		Calls.push_back({ "damage", hit.target, hit.inflictor, hit.source, hit.damage, hit.flags, hit.type });
		return testsupport::AnswerHook(ret, numret, hit.damage);
	}

	static std::vector<ServiceCall> Named(const char* what)
	{
		std::vector<ServiceCall> found;
		for (const ServiceCall& call : Calls)
		{
			if (call.what == what)
			{
				found.push_back(call);
			}
		}
		return found;
	}
};

}
