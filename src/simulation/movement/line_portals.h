#pragma once
// Line portals at run time: completing and re-targeting them, carrying
// positions, velocities, angles and heights through them, clipping lines
// for the portal renderers, and the traversal that sees only portal lines.

#include "level/level_locals.h"
#include "simulation/movement/path_traverse.h"
#include "utility/vectors.h"

// The line's portal record, or null when it has none.
FLinePortal* GetLinePortal(const line_t* line);

// Computes again the rotation of every portal whose line or destination is on
// a polyobject; for the polyobject code once it has turned one, so that the
// translations below (called from render threads too) only read portals.
void P_UpdatePolyobjectPortals(FLevelLocals* level);

void P_TranslatePortalXY(const line_t* line, double& x, double& y);
void P_TranslatePortalVXVY(const line_t* line, double& vx, double& vy);
void P_TranslatePortalAngle(const line_t* line, DAngle& angle);
void P_TranslatePortalZ(const line_t* line, double& z);
// Whether the renderer looking from viewpoint through portal may see line.
bool P_ClipLineToPortal(const line_t* line, const line_t* portal, const DVector2& viewpoint, bool partial = true,
	bool samebehind = true);

// Collects only the portal lines of each cell the segment crosses, and of
// those only the ones it enters from the front.
class FLinePortalTraverse : public FPathTraverse
{
public:
	FLinePortalTraverse(FLevelLocals* level, double x1, double y1, double x2, double y2, int flags,
		double startfrac = 0)
		: FPathTraverse(level)
	{
		init(x1, y1, x2, y2, flags, startfrac);
	}

protected:
	void AddLineIntercepts(int bx, int by) override;
};
