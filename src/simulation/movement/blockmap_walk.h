#pragma once
// The walk of a segment through the blockmap's cells, shared by sight checks
// and path traversal: both must visit the same cells in the same order, or a
// monster could see what a hitscan along the same line cannot reach.

#include <cmath>

#include "level/level_locals.h"

// The cell of a blockmap coordinate: the floor, except within 1.5e-8 below
// an integer, so that a point exactly on a cell boundary stays in the lower
// cell as the stored walks did.
inline int BlockmapCellOf(double blocks)
{
	return int(std::nearbyint(blocks - 0.499999985));
}

struct FBlockmapWalk
{
	enum EStep
	{
		// Into the next column, the next row, or diagonally through a corner
		// (both cells beside the corner may hold what the segment touches).
		StepX,
		StepY,
		StepCorner,
		// The intercepts lost the walk: neither matches the current cell
		// while the segment moves along one axis only.
		Lost,
	};

	int mapx, mapy, endx, endy;
	int mapxstep, mapystep;
	double xstep, ystep, xintercept, yintercept;

	FBlockmapWalk(const FBlockmap& bmap, double x1, double y1, double x2, double y2)
	{
		const double xt1 = (x1 - bmap.bmaporgx) / 128, yt1 = (y1 - bmap.bmaporgy) / 128;
		const double xt2 = (x2 - bmap.bmaporgx) / 128, yt2 = (y2 - bmap.bmaporgy) / 128;
		mapx = BlockmapCellOf(xt1);
		mapy = BlockmapCellOf(yt1);
		endx = BlockmapCellOf(xt2);
		endy = BlockmapCellOf(yt2);

		double partialx, partialy;
		if (endx != mapx)
		{
			mapxstep = endx > mapx ? 1 : -1;
			partialx = endx > mapx ? 1 - (xt1 - mapx) : xt1 - mapx;
			ystep = (y2 - y1) / std::fabs(x2 - x1);
		}
		else
		{
			mapxstep = 0;
			partialx = 1;
			ystep = 256;
		}
		yintercept = yt1 + partialx * ystep;

		if (endy != mapy)
		{
			mapystep = endy > mapy ? 1 : -1;
			partialy = endy > mapy ? 1 - (yt1 - mapy) : yt1 - mapy;
			xstep = (x2 - x1) / std::fabs(y2 - y1);
		}
		else
		{
			mapystep = 0;
			partialy = 1;
			xstep = 256;
		}
		xintercept = xt1 + partialy * xstep;

		// A walk exactly through cell corners would otherwise drift off them.
		if (std::fabs(xstep) == 1 && std::fabs(ystep) == 1
			&& (ystep < 0 ? 1 - partialx : partialx) == (xstep < 0 ? 1 - partialy : partialy))
		{
			xintercept = xt1;
			yintercept = yt1;
		}
	}

	// The walk has reached the end cell in both directions.
	bool Ended() const
	{
		return mapxstep == 0 && mapystep == 0;
	}

	EStep Next() const
	{
		const bool xmatch = mapx == BlockmapCellOf(xintercept);
		const bool ymatch = mapy == BlockmapCellOf(yintercept);
		if (ymatch && !xmatch) return StepX;
		if (xmatch && !ymatch) return StepY;
		if (xmatch && ymatch) return StepCorner;
		// Moving on both axes, both intercepts can only miss the current
		// cell when the segment meets the corner ahead exactly: a boundary
		// value rounds into the next cell. Such a segment (one ending on a
		// corner, say) goes on through the corner rather than being lost.
		if (mapxstep != 0 && mapystep != 0) return StepCorner;
		return Lost;
	}

	void Advance(EStep step)
	{
		if (step != StepY)
		{
			yintercept += ystep;
			mapx += mapxstep;
		}
		if (step != StepX)
		{
			xintercept += xstep;
			mapy += mapystep;
		}
		if (mapx == endx) mapxstep = 0;
		if (mapy == endy) mapystep = 0;
	}
};
