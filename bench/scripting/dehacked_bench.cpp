// Applying the base game's DeHackEd patch at start-up: freedoom2.wad's
// DEHACKED against a small DEHSUPP whose StateMap is one range of 1000
// states, the support tables read anew each time. Target: 10 ms or less.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "game/configuration/iwad.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/world_state.h"
#include "simulation/actors/states/state_definitions.h"

namespace
{

constexpr int BlockStates = 1000;

void PutLE32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++)
	{
		out.push_back(uint8_t(value >> (8 * i)));
	}
}

// A PWAD with one lump.
std::vector<uint8_t> OneLumpWad(const char* name, const std::string& text)
{
	std::vector<uint8_t> wad = {'P', 'W', 'A', 'D'};
	PutLE32(wad, 1);
	PutLE32(wad, uint32_t(12 + text.size()));
	wad.insert(wad.end(), text.begin(), text.end());
	PutLE32(wad, 12);
	PutLE32(wad, uint32_t(text.size()));
	char padded[8] = {};
	for (int i = 0; i < 8 && name[i] != 0; i++)
	{
		padded[i] = name[i];
	}
	wad.insert(wad.end(), padded, padded + 8);
	return wad;
}

struct DehSetup
{
	DehSetup()
	{
		const std::string freedoom = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
		if (!std::filesystem::exists(freedoom))
		{
			return;
		}
		PClass::StaticInit();
		PType::StaticInit();
		PClassActor* actor = RUNTIME_CLASS(AActor);
		NewClassType(actor);
		AddActorInfo(actor);
		InitializeActorDefaults(actor);
		InitThingdef();
		PClassActor* block = actor->CreateDerivedClass(FName("BenchStateBlock"), actor->InstanceSize);
		InitializeActorDefaults(block);
		states.resize(BlockStates);
		for (int i = 0; i < BlockStates; i++)
		{
			states[i].NextState = &states[(i + 1) % BlockStates];
			states[i].Tics = 4;
		}
		SetOwnedStates(block, states.data(), BlockStates);
		FStateDefinitions statedef;
		statedef.MakeStateDefines(block);
		statedef.SetStateLabel("Spawn", states.data(), DefineState);
		statedef.InstallStates(block, GetDefaultByType(block));

		const std::string support = "StateMap { BenchStateBlock, Spawn, 1000 };\n"
									"InfoNames { BenchStateBlock };\n"
									"OrgSprNames { TROO, SARG };\n"
									"RenderStyles { 1, Normal, 6, Translucent };\n";
		const auto path = std::filesystem::temp_directory_path() / "velmor_dehacked_bench.wad";
		const std::vector<uint8_t> wad = OneLumpWad("DEHSUPP", support);
		if (FILE* file = fopen(path.string().c_str(), "wb"))
		{
			fwrite(wad.data(), 1, wad.size(), file);
			fclose(file);
		}
		std::vector<std::string> files = {path.string(), freedoom};
		ready = fileSystem.InitMultipleFiles(files);
		BaseGameLastFile = 1;
	}

	std::vector<FState> states;
	bool ready = false;
};

void BM_ApplyFreedoomDehacked(benchmark::State& state)
{
	static DehSetup setup;
	if (!setup.ready)
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	int applied = 0;
	for (auto _ : state)
	{
		D_ClearDehacked();
		applied = D_LoadDehLumps(DehFromBaseGame, 0);
		benchmark::DoNotOptimize(applied);
	}
	if (applied != 1)
	{
		state.SkipWithError("the patch was not applied");
	}
}
BENCHMARK(BM_ApplyFreedoomDehacked)->Unit(benchmark::kMillisecond);

}
