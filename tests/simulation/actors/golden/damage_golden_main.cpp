// Prints the global damage factors' results over a grid of amounts and
// factors, one case a line. CTest builds it for this machine and for aarch64
// and requires the same output: a monster hit in a network game must lose
// the same health on every machine.

#include <cstdio>

#include "simulation/actors/damage_scaling.h"

int main()
{
	const float factors[] = { 0.f, 0.1f, 0.25f, 0.3f, 0.5f, 0.7f, 0.9f, 1.f, 1.1f, 1.5f, 2.f, 3.3f, 10.f };
	const double skills[] = { 0.5, 1.0, 1.5, 2.0 };
	for (float factor : factors)
	{
		for (int damage = 0; damage <= 1000; damage += damage < 20 ? 1 : 37)
		{
			printf("mobj %a %d %d\n", double(factor), damage, ScaleMonsterDamage(damage, factor));
			for (double skill : skills)
			{
				printf("player %a %a %d %d\n", skill, double(factor), damage, ScalePlayerDamage(damage, skill, factor));
			}
		}
	}
	return 0;
}
