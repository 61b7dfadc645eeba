#pragma once
// What the specials know of a sector plane's portal: whether it can be used
// and whether a moving plane has closed it.

#include "level/level_locals.h"

// Sector plane flag bits of portals.
enum : int
{
	PLANEF_NORENDER = 0x08,
	PLANEF_NOPASS = 0x10,
	PLANEF_DISABLED = 0x40,
	PLANEF_OBSTRUCTED = 0x80,
	PLANEF_LINKED = 0x100,
	// Every bit that says how a plane portal behaves.
	PLANEF_PORTALBITS = PLANEF_NOPASS | PLANEF_DISABLED | PLANEF_OBSTRUCTED | PLANEF_LINKED,
};

// Marks a linked plane portal obstructed while the plane's height has passed
// the portal's (a floor above it, a ceiling below it).
void CheckPortalPlane(sector_t* sector, int plane);
