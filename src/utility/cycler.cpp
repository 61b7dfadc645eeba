#include "utility/cycler.h"

#include "utility/dmath.h"

void FCycler::SetParams(double newStart, double newEnd, double newCycle, bool update)
{
	if (update && newCycle == cycle)
	{
		// Keep the phase: the same fraction of the way between the new bounds.
		// Equal old bounds carry no phase, so start over at the new start.
		const double oldSpan = end - start;
		if (oldSpan != 0)
			current = (newEnd - newStart) * ((current - start) / oldSpan) + newStart;
		else
			current = newStart;
	}
	else
	{
		cycle = newCycle;
		time = 0;
		increment = true;
		current = newStart;
	}
	start = newStart;
	end = newEnd;
}

void FCycler::Update(double seconds)
{
	if (!shouldCycle)
		return;

	time += seconds;
	if (time < 0)
		time = 0;

	double fraction;
	bool sweepDone;
	// A period of zero (or less, or NaN) would make 0/0: such a sweep ends at
	// once.
	if (!(cycle > 0) || !(time < cycle))
	{
		fraction = 1.0;
		sweepDone = true;
	}
	else
	{
		fraction = time / cycle;
		sweepDone = false;
	}
	const double span = end - start;

	// One full turn of binary angle for fraction 1 (2^32 / (2 pi) per radian).
	const uint32_t angle = DM_RoundToLow32(fraction * 6.283185307179586 * 683565275.5764316);

	switch (cycleType)
	{
	case CYCLE_Linear:
		current = increment ? start + span * fraction : end - span * fraction;
		break;
	case CYCLE_Sin:
		current = start + span * ((fasttrig.sin(angle) + 1.0) * 0.5);
		break;
	case CYCLE_Cos:
		current = start + span * ((fasttrig.cos(angle) + 1.0) * 0.5);
		break;
	case CYCLE_SawTooth:
		current = start + span * fraction;
		break;
	case CYCLE_Square:
		current = increment ? start : end;
		break;
	default:
		break;
	}

	if (sweepDone)
	{
		time = 0;
		increment = !increment;
	}
}
