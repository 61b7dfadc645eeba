// Path traversal over the blockmap.

#include "simulation/movement/path_traverse.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "world/actor.h"
#include "simulation/movement/blockmap_walk.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"

namespace
{

bool SideOf(const divline_t& trace, double px, double py)
{
	return (py - trace.y) * trace.dx + (trace.x - px) * trace.dy > SideEpsilon;
}

divline_t LineAsDivline(const line_t* line)
{
	return { line->v1->fX(), line->v1->fY(), line->delta.X, line->delta.Y };
}

} // namespace

FInterceptStore::~FInterceptStore()
{
	for (intercept_t* block : blocks) delete[] block;
}

void FInterceptStore::Push(const intercept_t& entry)
{
	if (count == blocks.Size() * BlockSize)
	{
		blocks.Push(new intercept_t[BlockSize]);
	}
	(*this)[count++] = entry;
}

FInterceptStore& SharedIntercepts()
{
	static FInterceptStore store;
	return store;
}

double P_InterceptVector(const divline_t* t, const divline_t* l)
{
	const double den = l->dy * t->dx - l->dx * t->dy;
	if (den == 0)
	{
		return 0;
	}
	return ((l->x - t->x) * l->dy + (t->y - l->y) * l->dx) / den;
}

int P_AproxDistance(int dx, int dy)
{
	const uint32_t a = uint32_t(std::abs(int64_t(dx)));
	const uint32_t b = uint32_t(std::abs(int64_t(dy)));
	return int(a + b - ((a < b ? a : b) >> 1));
}

FPathTraverse::FPathTraverse(FLevelLocals* level, double x1, double y1, double x2, double y2, int flags, double startFraction)
	: Level(level)
{
	init(x1, y1, x2, y2, flags, startFraction);
}

FPathTraverse::~FPathTraverse()
{
	SharedIntercepts().Clamp(firstintercept);
}

void FPathTraverse::AddIntercept(double frac, bool isline, void* what)
{
	intercept_t entry;
	entry.fraction = frac;
	entry.isline = isline;
	entry.done = false;
	if (isline) entry.line = static_cast<line_t*>(what);
	else entry.thing = static_cast<AActor*>(what);
	SharedIntercepts().Push(entry);
}

void FPathTraverse::AddLineIntercepts(int bx, int by)
{
	FBlockLinesIterator it(Level, bx, by, bx, by, true);
	while (line_t* line = it.Next())
	{
		if (SideOf(trace, line->v1->fX(), line->v1->fY()) == SideOf(trace, line->v2->fX(), line->v2->fY()))
		{
			continue;
		}
		const divline_t dl = LineAsDivline(line);
		const double frac = P_InterceptVector(&trace, &dl);
		if (frac > 1 || frac < startfrac)
		{
			continue;
		}
		AddIntercept(frac, true, line);
	}
}

void FPathTraverse::AddThingIntercepts(int bx, int by, FBlockThingsIterator& it, bool compatible)
{
	it.SwitchBlock(bx, by);
	while (AActor* thing = it.Next(compatible))
	{
		const double r = thing->radius;
		const double x = thing->pos.X, y = thing->pos.Y;
		if (compatible)
		{
			divline_t diagonal;
			if (trace.dx * trace.dy > 0) diagonal = { x - r, y + r, 2 * r, -2 * r };
			else diagonal = { x - r, y - r, 2 * r, 2 * r };
			if (SideOf(trace, diagonal.x, diagonal.y) == SideOf(trace, diagonal.x + diagonal.dx, diagonal.y + diagonal.dy))
			{
				continue;
			}
			const double frac = P_InterceptVector(&trace, &diagonal);
			if (frac < startfrac)
			{
				continue;
			}
			AddIntercept(frac, false, thing);
			continue;
		}

		// The edges facing the start, each as a segment with its opposite
		// side's shift across the square.
		const struct
		{
			bool faces;
			double x1, y1, x2, y2;
			double shiftx, shifty;
		} edges[4] = {
			{ trace.y >= y + r, x + r, y + r, x - r, y + r, 0, -2 * r },
			{ trace.x >= x + r, x + r, y - r, x + r, y + r, -2 * r, 0 },
			{ trace.y <= y - r, x - r, y - r, x + r, y - r, 0, 2 * r },
			{ trace.x <= x - r, x - r, y + r, x - r, y - r, 2 * r, 0 },
		};
		bool tested = false;
		bool added = false;
		for (const auto& edge : edges)
		{
			if (!edge.faces)
			{
				continue;
			}
			tested = true;
			if (SideOf(trace, edge.x1, edge.y1) == SideOf(trace, edge.x2, edge.y2))
			{
				continue;
			}
			const divline_t dl = { edge.x1, edge.y1, edge.x2 - edge.x1, edge.y2 - edge.y1 };
			const double frac = P_InterceptVector(&trace, &dl);
			if (frac >= startfrac)
			{
				AddIntercept(frac, false, thing);
				added = true;
				break;
			}
			if (startfrac > 0)
			{
				// Entered before a relocation's start: the square counts when
				// its far side still lies ahead.
				const divline_t opposite = { dl.x + edge.shiftx, dl.y + edge.shifty, dl.dx, dl.dy };
				if (P_InterceptVector(&trace, &opposite) >= startfrac)
				{
					AddIntercept(frac, false, thing);
					added = true;
					break;
				}
			}
		}
		if (!tested && !added)
		{
			AddIntercept(0, false, thing);
		}
	}
}

void FPathTraverse::init(double x1, double y1, double x2, double y2, int flags, double startFraction)
{
	if (flags & PT_DELTA) trace = { x1, y1, x2, y2 };
	else trace = { x1, y1, x2 - x1, y2 - y1 };
	if (startFraction > 0)
	{
		const double fdx = trace.dx * startFraction, fdy = trace.dy * startFraction;
		x1 += fdx;
		y1 += fdy;
		x2 = trace.dx - fdx;
		y2 = trace.dy - fdy;
		flags |= PT_DELTA;
	}

	validcount++;
	FInterceptStore& intercepts = SharedIntercepts();
	firstintercept = intercepts.Size();
	startfrac = startFraction;

	if (flags & PT_DELTA)
	{
		x2 += x1;
		y2 += y1;
	}
	FBlockmapWalk walk(Level->blockmap, x1, y1, x2, y2);

	const bool compatible = (flags & PT_COMPATIBLE) && (Level->i_compatflags & COMPATF_HITSCAN);
	FBlockThingsIterator things(Level);
	const auto addCell = [&](int cellx, int celly, bool thingsCompatible) {
		if (flags & PT_ADDLINES) AddLineIntercepts(cellx, celly);
		if (flags & PT_ADDTHINGS) AddThingIntercepts(cellx, celly, things, thingsCompatible);
	};

	for (int count = 0; count < 1000; count++)
	{
		addCell(walk.mapx, walk.mapy, compatible);
		if (walk.Ended())
		{
			break;
		}
		const FBlockmapWalk::EStep step = walk.Next();
		if (step == FBlockmapWalk::Lost)
		{
			break;
		}
		if (step == FBlockmapWalk::StepCorner)
		{
			// Leaving through a corner: the old walk stopped here; the two
			// cells beside the corner may hold what the segment touches.
			if (compatible)
			{
				break;
			}
			addCell(walk.mapx + walk.mapxstep, walk.mapy, false);
			addCell(walk.mapx, walk.mapy + walk.mapystep, false);
		}
		walk.Advance(step);
	}
}

intercept_t* FPathTraverse::Next()
{
	FInterceptStore& intercepts = SharedIntercepts();
	intercept_t* best = nullptr;
	double bestFrac = DBL_MAX;
	for (unsigned i = firstintercept; i < intercepts.Size(); i++)
	{
		intercept_t& entry = intercepts[i];
		if (!entry.done && entry.fraction < bestFrac)
		{
			bestFrac = entry.fraction;
			best = &entry;
		}
	}
	if (best == nullptr || bestFrac > 1)
	{
		return nullptr;
	}
	best->done = true;
	return best;
}

int FPathTraverse::PortalRelocate(intercept_t* in, int flags, TVector3<double>* position)
{
	if (in == nullptr || !in->isline)
	{
		return 0;
	}
	line_t* line = in->line;
	const FLinePortal* portal = GetLinePortal(line);
	if (portal == nullptr || !(portal->mFlags & PORTF_PASSABLE))
	{
		return 0;
	}
	if (P_PointOnLineSidePrecise(trace.x, trace.y, line))
	{
		return 0;
	}
	double startx = trace.x, starty = trace.y;
	double endx = trace.x + trace.dx, endy = trace.y + trace.dy;
	P_TranslatePortalXY(line, startx, starty);
	P_TranslatePortalXY(line, endx, endy);
	if (position != nullptr)
	{
		P_TranslatePortalXY(line, position->X, position->Y);
		P_TranslatePortalZ(line, position->Z);
	}
	const double restart = in->fraction + 1. / 65536;
	SharedIntercepts().Clamp(firstintercept);
	init(startx, starty, endx, endy, flags, restart);
	return portal->mType == LinePortalType::Linked ? 1 : -1;
}

void FPathTraverse::PortalRelocate(const DVector2& displacement, int flags, double hitfrac)
{
	const double startx = trace.x + displacement.X, starty = trace.y + displacement.Y;
	const double dx = trace.dx, dy = trace.dy;
	SharedIntercepts().Clamp(firstintercept);
	init(startx, starty, startx + dx, starty + dy, flags, hitfrac);
}
