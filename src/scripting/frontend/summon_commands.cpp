// The console commands that summon an actor near the player. They travel as
// network commands so every player's game spawns the same thing.

#include <cstdlib>

#include "console/dispatch.h"
#include "console/printf.h"
#include "world/world_state.h"
#include "world/net_command_stream.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "utility/system_hooks.h"

namespace
{
// Network command codes: without and with the placement arguments. The
// MBF-friend form with arguments has no code of its own in the network
// format and goes as the plain friendly form.
struct SummonCodes
{
	uint8_t plain;
	uint8_t placed;
};
constexpr SummonCodes Summon { 26, 52 };
constexpr SummonCodes SummonFriend { 37, 53 };
constexpr SummonCodes SummonMbf { 58, 53 };
constexpr SummonCodes SummonFoe { 44, 54 };

void SendSummon(FCommandLine& argv, SummonCodes codes)
{
	if (SystemHooks.CheckCheatmode != nullptr && SystemHooks.CheckCheatmode(true, false))
	{
		return;
	}
	if (argv.argc() < 2)
	{
		return;
	}
	const char* name = argv[1];
	PClass* type = PClass::FindClass(name);
	PClass* visualThinker = PClass::FindClass("VisualThinker");
	if (type == nullptr ||
		!(type->IsDescendantOf(RUNTIME_CLASS(AActor)) || (visualThinker != nullptr && type->IsDescendantOf(visualThinker))))
	{
		Printf("Unknown actor or visual thinker '%s'\n", name);
		return;
	}
	const int argc = argv.argc();
	Net_WriteInt8(argc > 2 ? codes.placed : codes.plain);
	Net_WriteString(type->TypeName());
	if (argc <= 2)
	{
		return;
	}
	Net_WriteInt16(int16_t(atoi(argv[2])));
	Net_WriteInt16(int16_t(argc > 3 ? atoi(argv[3]) : 0));
	Net_WriteInt8(uint8_t(argc > 4 ? atoi(argv[4]) : 0));
	for (int i = 5; i < 10; i++)
	{
		Net_WriteInt32(i < argc ? atoi(argv[i]) : 0);
	}
}
}

CCMD(summon)
{
	SendSummon(argv, Summon);
}

CCMD(summonfriend)
{
	SendSummon(argv, SummonFriend);
}

CCMD(summonmbf)
{
	SendSummon(argv, SummonMbf);
}

CCMD(summonfoe)
{
	SendSummon(argv, SummonFoe);
}
