#include "render/scene/state_lights.h"

#include "simulation/actors/info.h"
#include "utility/engine_errors.h"

TArray<FName> StateLights;

void AddStateLight(FState* state, const char* lname)
{
	if (StateLights.Size() == 0)
	{
		StateLights.Push(NAME_None);
	}
	if (state->Light > 0)
	{
		// Names of one state line come one after another, so its run is the
		// last one: its terminator gives way to the name.
		StateLights.Last() = FName(lname);
		StateLights.Push(NAME_None);
		return;
	}
	// The index is stored in the state's 16-bit field.
	if (StateLights.Size() > 0x7FFF)
	{
		I_Error("Too many dynamic lights attached to states");
	}
	state->Light = int16_t(StateLights.Size());
	StateLights.Push(FName(lname));
	StateLights.Push(NAME_None);
}

TArray<FName> GetStateLightNames(const FState* state)
{
	TArray<FName> names;
	if (state->Light <= 0)
	{
		return names;
	}
	for (unsigned i = unsigned(state->Light); i < StateLights.Size() && StateLights[i] != NAME_None; i++)
	{
		names.Push(StateLights[i]);
	}
	return names;
}
