#pragma once
// Sectors whose floor or ceiling moves with a control sector's plane.

#include "level/level_locals.h"

// A requested link type reduced to one of 0, 1, 2, 3, 5, 7, 10, 11 or 15.
int NormalizeLinkType(int moveType);

// Moves the planes linked to the sector's floor (ceiling) by move; false when
// one of them was blocked or passed its opposite plane (every part is moved
// all the same: the caller undoes by moving again by -move).
bool P_MoveLinkedSectors(sector_t* sector, int crush, double move, bool ceiling, bool instant);
// Links the tagged sectors (tag 0: the untagged ones) to the control's floor
// or ceiling, or unlinks them with moveType 0; false when the control plane
// moves or the type reduces to nothing.
bool P_AddSectorLinks(sector_t* control, int tag, int ceiling, int moveType);
// The links the map's sector-link lines with the line id describe.
void P_AddSectorLinksByID(sector_t* control, int id, int ceiling);
