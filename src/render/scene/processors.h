#pragma once
// The calls through which the traversal and its worker hand what they found
// to the wall and flat processing, so that both threads make them the same
// way.

#include "render/scene/fake_flat.h"

struct FLevelLocals;
struct FSection;
struct HWDrawInfo;
struct sector_t;
struct seg_t;
struct subsector_t;

// Makes the seg's walls; counts it among the rendered lines.
void ProcessWall(HWDrawInfo* drawInfo, seg_t* seg, sector_t* front, sector_t* back);
// Makes the section's floor and ceiling as front shows them.
void ProcessFlat(HWDrawInfo* drawInfo, FSection* section, sector_t* front);
// The back sector of a one-sided seg: the front sector of the destination
// of a visible line portal on the line's first side, as seen from behind;
// null when there is none or when front or that sector has a sloped plane.
sector_t* PortalBackSector(FLevelLocals* level, seg_t* seg, sector_t* front, area_t area);
// The sector's flats in the shared vertex buffer follow its planes.
void CheckFlatVertices(sector_t* sector);
// The subsector holds particles or visual thinkers to draw.
bool SubsectorHasParticles(const subsector_t* sub);
