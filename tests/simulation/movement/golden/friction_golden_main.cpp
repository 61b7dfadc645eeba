// Prints the friction arithmetic (the plain, flying and sector frictions,
// the move factor of a friction, its growth with speed on slippery floors
// and an actor's own friction scale) as exact bits, one case a line. CTest
// builds it for this machine and for aarch64 and requires the two outputs to
// be identical: every player of one game must slide the same distance.

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "simulation/movement/collision.h"
#include "simulation/movement/sector_heights.h"

namespace
{

uint64_t FrictionBits(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	return bits;
}

void PrintFrictionCase(const char* name, std::initializer_list<double> values)
{
	printf("%s", name);
	for (double value : values) printf(" %016" PRIx64, FrictionBits(value));
	printf("\n");
}

} // namespace

int main()
{
	PrintFrictionCase("constants", { ORIG_FRICTION, ORIG_FRICTION_FACTOR, FRICTION_FLY, FrictionToMoveFactor(ORIG_FRICTION) });

	// Every friction a sector special can give (amounts 0 .. 255, the line
	// the friction special draws through the normal floor at 100), and a
	// few written into maps directly.
	for (int amount = 0; amount < 256; amount++)
	{
		const double friction = ((0x1EB8 * amount) / 0x80 + 0xD001) / 65536.;
		PrintFrictionCase("amount", { double(amount), friction, FrictionToMoveFactor(friction) });
	}
	for (double friction : { 0.0, 0.45, 0.9, 0.90625, 0.91796875, 0.95, 1.0 })
	{
		PrintFrictionCase("friction", { friction, FrictionToMoveFactor(friction) });
	}

	// The speed thresholds and their neighbours, and speeds made from
	// velocity components the way the move factor measures them.
	const double iceFriction = 0.9;
	const double iceFactor = FrictionToMoveFactor(iceFriction);
	for (double threshold : { 0.2288818359375, 0.457763671875, 0.91552734375 })
	{
		for (double speed : { std::nextafter(threshold, 0.0), threshold, std::nextafter(threshold, 2.0) })
		{
			PrintFrictionCase("speed", { speed, SpeedScaledMoveFactor(iceFactor, iceFriction, speed),
				SpeedScaledMoveFactor(ORIG_FRICTION_FACTOR, ORIG_FRICTION, speed) });
		}
	}
	for (int step = 0; step < 64; step++)
	{
		const double vx = step * 0.0234375 - 0.7;
		const double vy = 0.5 - step * 0.017578125;
		const double speed = std::sqrt(vx * vx + vy * vy);
		PrintFrictionCase("velocity", { vx, vy, speed, SpeedScaledMoveFactor(iceFactor, iceFriction, speed) });
	}

	// An actor's own Friction property scales the floor's and gets the
	// move factor of the result.
	for (double actorFriction : { 0.0, 0.25, 0.5, 0.99, 1.01, 1.5, 4.0 })
	{
		for (double floorFriction : { iceFriction, ORIG_FRICTION, FRICTION_FLY })
		{
			const double scaled = ScaledFriction(floorFriction, actorFriction);
			PrintFrictionCase("scaled", { actorFriction, floorFriction, scaled, FrictionToMoveFactor(scaled) });
		}
	}
	return 0;
}
