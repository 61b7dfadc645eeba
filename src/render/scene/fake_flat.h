#pragma once
// Height-transfer sectors as the hardware front end sees them: a per-frame
// copy of a sector whose planes, textures, colours and light are what the
// viewer should see from its area, without ever changing the map, and the
// checks of which area the viewer is in and whether a line closes the view.

struct sector_t;
struct side_t;
struct vertex_t;

enum area_t : int
{
	area_normal = 0,
	// Under the transferred floor (deep water).
	area_below = 1,
	// Over the transferred ceiling.
	area_above = 2,
	area_default = 3,
};

// The sector itself or a copy. Safe for concurrent callers: the traversal
// worker and the main thread ask for copies at the same time. copy: the
// caller's own record to fill instead of the frame store's (never recorded).
sector_t* hw_FakeFlat(sector_t* sector, area_t area, bool back, sector_t* copy = nullptr);
// Frees every copy of the frame; at the frame's start and end, when no
// traversal runs.
void hw_ClearFakeFlat();
area_t hw_CheckViewArea(vertex_t* v1, vertex_t* v2, sector_t* frontsector, sector_t* backsector);
// The two-sided line blocks the view like a one-sided one.
bool hw_CheckClip(side_t* sidedef, sector_t* frontsector, sector_t* backsector);
