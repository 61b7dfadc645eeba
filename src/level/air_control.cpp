// The air friction that follows from a level's air control.

#include "level/level_locals.h"

void FLevelLocals::AirControlChanged()
{
	// The default control of 1/256 keeps the classic full momentum in the
	// air; more control brakes more, in proportion.
	if (aircontrol <= 1. / 256)
	{
		airfriction = 1.;
	}
	else
	{
		airfriction = aircontrol * -0.0941 + 1.0004;
	}
}
