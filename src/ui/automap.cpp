#include "ui/automap.h"

bool automapactive = false;

void AM_Stop()
{
	automapactive = false;
}
