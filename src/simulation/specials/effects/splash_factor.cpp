#include "simulation/specials/effects/splash_factor.h"

namespace
{

float SelfThrust = 1.f;

} // namespace

CUSTOM_CVAR(Float, splashfactor, 1.f, ServerInfo)
{
	if (self <= 0)
	{
		self = 1.f;
	}
	else
	{
		SelfThrust = 1.f / self;
	}
}

double SelfThrustScale()
{
	return SelfThrust;
}
