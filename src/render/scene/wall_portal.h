#pragma once
// The portals that walls open, in their least form until portals are drawn:
// each kind is found again by what it shows (the sky or horizon record by
// value, the others by their source object) and collects its walls, so
// that a line's portal is made once per view.

#include "render/scene/portal.h"
#include "render/scene/wall.h"

class HWWallPortal : public HWPortal
{
public:
	HWWallPortal(FPortalSceneState* state, int kind, const void* source) : HWPortal(state), kind(kind), source(source) {}

	const void* GetSource() const override { return source; }
	const char* GetName() override;

	int kind;
	const void* source;
	// Copies of the records made on the caller's stack.
	HWHorizonInfo horizon{};
	HWSkyInfo sky{};
	TArray<HWWall> lines;
};

// The view's portal for the wall's portal record, or null.
HWPortal* FindWallPortal(HWDrawInfo* di, int kind, const HWWall& wall);
// A new portal for the record, pushed to the view's portal list.
HWPortal* MakeWallPortal(HWDrawInfo* di, int kind, const HWWall& wall);
// The wall joins the portal's lines; its ends extend the portal's box.
void AddWallToPortal(HWPortal* portal, const HWWall& wall);
