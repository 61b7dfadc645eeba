#pragma once
// Scrollers: the texture offsets of a wall side or a sector plane moved every
// tic, and the things on a floor or at a ceiling carried along, at a fixed
// rate or driven by the movement of a control sector.

#include "level/mapload/map_loader.h"
#include "objects/thinker.h"

class DInterpolation;

// The parts of a wall side a scroller moves.
enum EScrollPos
{
	scw_top = 1,
	scw_mid = 2,
	scw_bottom = 4,
	scw_all = 7,
};

class DScroller : public DThinker
{
	DECLARE_CLASS(DScroller, DThinker)
public:
	// Scrolls one sector plane, a carrying floor or ceiling, or one side's
	// walls; affect picks the kinds of things a carrying scroller moves
	// (2 other things, 4 players, 8 monsters).
	void Construct(EScroll type, double dx, double dy, sector_t* control, sector_t* sector, side_t* side, int accel,
		EScrollPos parts = scw_all, int affect = 15);
	// Scrolls the front side of a line at a speed given in the line's own
	// frame: x along the line, y across it.
	void Construct(double dx, double dy, const line_t* line, sector_t* control, int accel,
		EScrollPos parts = scw_all);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void Tick() override;

	bool IsType(EScroll kind) const { return type == kind; }
	side_t* GetWall() const { return side; }
	sector_t* GetSector() const { return sector; }
	EScrollPos GetScrollParts() const { return parts; }
	void SetRate(double x, double y)
	{
		dx = x;
		dy = y;
	}

	EScroll type = EScroll::sc_side;
	int affect = 15;
	double dx = 0, dy = 0;
	sector_t* sector = nullptr;
	side_t* side = nullptr;
	sector_t* control = nullptr;
	double lastheight = 0;
	double vdx = 0, vdy = 0;
	int accel = 0;
	EScrollPos parts = scw_all;
	DInterpolation* interpolations[3] = {};

private:
	// One reference on each interpolation of what the scroller moves.
	void TakeInterpolations();
	void ReleaseInterpolations();
};

// Sets the rate of the tag's scrollers of the kind; when none exists and the
// rate is not zero, one is made on every sector of the tag.
void SetScroller(FLevelLocals* level, int tag, EScroll type, double dx, double dy);
// Sets the rate of the scrollers of exactly these parts (where) on the chosen
// side (0 front, 1 back) of the lines with the id, making them where missing;
// a zero rate removes them instead.
void SetWallScroller(FLevelLocals* level, int id, int sidechoice, double dx, double dy, EScrollPos where);
