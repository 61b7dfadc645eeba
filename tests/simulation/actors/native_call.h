#pragma once
// Calls an actor native through its registration record, as the VM does,
// and the recording fakes of the services the actor natives call.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "scripting/frontend/actor_world.h"
#include "scripting/vm/value.h"
#include "simulation/actors/natives/native_services.h"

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

struct ServiceCall
{
	std::string what;
	AActor* actor = nullptr;
	AActor* other = nullptr;
	AActor* source = nullptr;
	int amount = 0;
	int flags = 0;
	FName type = NAME_None;
};

// Every service call in order; RemoveThing destroys as the default does.
struct RecordingServices
{
	static inline std::vector<ServiceCall> Calls;
	static inline std::vector<FParticleRequest> Particles;
	static inline std::vector<FFlashFade> Fades;

	static void Install()
	{
		Calls.clear();
		Particles.clear();
		Fades.clear();
		ActorNativeServices = DefaultActorNativeServices();
		ActorNativeServices.RemoveThing = [](AActor* actor) {
			Calls.push_back({ "remove", actor });
			DefaultActorNativeServices().RemoveThing(actor);
		};
		ActorNativeServices.DamageMobj = [](AActor* target, AActor* inflictor, AActor* source, int damage, FName type,
											 int flags, DAngle) {
			Calls.push_back({ "damage", target, inflictor, source, damage, flags, type });
			return damage;
		};
		ActorNativeServices.GiveBody = [](AActor* actor, int amount, int maximum) {
			Calls.push_back({ "heal", actor, nullptr, nullptr, amount, maximum });
			return true;
		};
		ActorNativeServices.ExplodeMissile = [](AActor* missile, line_t*, AActor*, bool, FName type) {
			Calls.push_back({ "explode", missile, nullptr, nullptr, 0, 0, type });
		};
		ActorNativeServices.ThingRaise = [](AActor* thing, AActor* raiser, int flags) {
			Calls.push_back({ "raise", thing, raiser, nullptr, 0, flags });
			return thing != nullptr;
		};
		ActorNativeServices.SpawnParticle = [](const FParticleRequest& particle) { Particles.push_back(particle); };
		ActorNativeServices.StartFlashFader = [](FLevelLocals*, const FFlashFade& fade) { Fades.push_back(fade); };
	}

	static void Remove() { ActorNativeServices = DefaultActorNativeServices(); }
};

}
