#include "simulation/movement/bots/bot_statistics.h"

#include "utility/stats.h"

cycle_t BotThinkCycles;
cycle_t BotSupportCycles;
int BotWTG = 0;

namespace
{

class Stat_bots : public FStat
{
public:
	Stat_bots() : FStat("bots") {}

	FString GetStats() override
	{
		FString out;
		out.Format("think = %04.1f ms  support = %04.1f ms  wtg = %d", BotThinkCycles.TimeMS(),
			BotSupportCycles.TimeMS(), BotWTG);
		return out;
	}
};

Stat_bots BotStatPage;

} // namespace
