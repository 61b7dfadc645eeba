#include "ui/automap.h"

bool automapactive = false;
bool viewactive = true;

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
