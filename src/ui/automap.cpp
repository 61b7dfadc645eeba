#include "ui/automap.h"

#include "console/cvars.h"

bool automapactive = false;
bool viewactive = true;

CVAR(Int, am_cheat, 0, 0)

void AM_Stop()
{
	automapactive = false;
	viewactive = true;
}

void AM_ToggleMap()
{
	if (!automapactive)
	{
		automapactive = true;
		viewactive = false;
		return;
	}
	if (!viewactive)
	{
		// Full screen becomes the overlay over the view.
		viewactive = true;
		return;
	}
	AM_Stop();
}
