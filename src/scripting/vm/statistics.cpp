#include "utility/stats.h"
#include "scripting/vm/vm.h"

cycle_t VMCycles[10];
int VMCalls[10];

namespace
{

constexpr int VMStatIntervals = 10;

class Stat_VM : public FStat
{
public:
	Stat_VM() : FStat("VM") {}

	FString GetStats() override
	{
		double total = 0;
		double peak = 0;
		int calls = 0;
		for (int i = 0; i < VMStatIntervals; i++)
		{
			const double milliseconds = VMCycles[i].TimeMS();
			total += milliseconds;
			if (milliseconds > peak)
			{
				peak = milliseconds;
			}
			calls += VMCalls[i];
		}
		for (int i = VMStatIntervals - 1; i > 0; i--)
		{
			VMCycles[i] = VMCycles[i - 1];
			VMCalls[i] = VMCalls[i - 1];
		}
		VMCycles[0].Reset();
		VMCalls[0] = 0;

		FString out;
		out.Format("VM time in last 10 tics: %f ms, %d calls, peak = %f ms", total, calls, peak);
		return out;
	}
};

Stat_VM VMStatPage;

}

FStat* const VMStatisticsPage = &VMStatPage;

int VMCallNativeClocked(VMNativeFunction* native, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	// The clock starts again on the way out, an abort's included.
	struct ClockAgain
	{
		~ClockAgain() { VMCycles[0].Clock(); }
	};
	VMCycles[0].Unclock();
	ClockAgain clockAgain;
	return VMCallNativeTraced(native, params, numparams, ret, numret);
}
