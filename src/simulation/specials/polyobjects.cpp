#include "level/polyobjects.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"

void FPolyObj::CalcCenter()
{
	double x = 0, y = 0;
	for (const vertex_t* vertex : Vertices)
	{
		x += vertex->fX();
		y += vertex->fY();
	}
	if (Vertices.Size() > 0)
	{
		x /= Vertices.Size();
		y /= Vertices.Size();
	}
	CenterSpot = { x, y };
}

void FPolyObj::UnLinkPolyobj()
{
	if (Level == nullptr) return;
	for (FPolyBlock*& head : Level->PolyBlockMap)
	{
		for (FPolyBlock** link = &head; *link != nullptr;)
		{
			if ((*link)->polyobj == this)
			{
				*link = (*link)->next;
			}
			else
			{
				link = &(*link)->next;
			}
		}
	}
}

void FPolyObj::LinkPolyobj()
{
	if (Level == nullptr) return;
	const FBlockmap& map = Level->blockmap;
	if (Vertices.Size() == 0) return;
	Bounds[BOXTOP] = Bounds[BOXRIGHT] = -1e300;
	Bounds[BOXBOTTOM] = Bounds[BOXLEFT] = 1e300;
	for (const vertex_t* vertex : Vertices)
	{
		Bounds[BOXTOP] = std::max(Bounds[BOXTOP], vertex->fY());
		Bounds[BOXBOTTOM] = std::min(Bounds[BOXBOTTOM], vertex->fY());
		Bounds[BOXLEFT] = std::min(Bounds[BOXLEFT], vertex->fX());
		Bounds[BOXRIGHT] = std::max(Bounds[BOXRIGHT], vertex->fX());
	}
	if (map.bmapwidth <= 0 || map.bmapheight <= 0) return;
	if (Level->PolyBlockMap.Size() != unsigned(map.bmapwidth * map.bmapheight)) return;
	// Cells are 128 units wide.
	const int left = std::max(0, int(std::floor((Bounds[BOXLEFT] - map.bmaporgx) / 128)));
	const int right = std::min(map.bmapwidth - 1, int(std::floor((Bounds[BOXRIGHT] - map.bmaporgx) / 128)));
	const int bottom = std::max(0, int(std::floor((Bounds[BOXBOTTOM] - map.bmaporgy) / 128)));
	const int top = std::min(map.bmapheight - 1, int(std::floor((Bounds[BOXTOP] - map.bmaporgy) / 128)));
	for (int y = bottom; y <= top; y++)
	{
		for (int x = left; x <= right; x++)
		{
			FPolyBlock*& head = Level->PolyBlockMap[unsigned(y * map.bmapwidth + x)];
			head = new FPolyBlock { this, head };
			Level->PolyBlockStorage.Push(head);
		}
	}
}

namespace
{
void AdjustPolyobjLines(FPolyObj& polyobj)
{
	for (line_t* line : polyobj.Linedefs)
	{
		line->AdjustLine();
	}
}
}

bool FPolyObj::MovePolyobj(const DVector2& offset, bool)
{
	UnLinkPolyobj();
	for (unsigned i = 0; i < Vertices.Size(); i++)
	{
		vertex_t* vertex = Vertices[i];
		vertex->set(vertex->fX() + offset.X, vertex->fY() + offset.Y);
		if (i < PrevPts.Size())
		{
			PrevPts[i].X += offset.X;
			PrevPts[i].Y += offset.Y;
		}
	}
	AdjustPolyobjLines(*this);
	StartSpot.X += offset.X;
	StartSpot.Y += offset.Y;
	CenterSpot.X += offset.X;
	CenterSpot.Y += offset.Y;
	LinkPolyobj();
	return true;
}

bool FPolyObj::RotatePolyobj(double angle, bool)
{
	UnLinkPolyobj();
	const double radians = (Angle + angle) * (M_PI / 180);
	const double cosine = std::cos(radians);
	const double sine = std::sin(radians);
	PrevPts.Resize(Vertices.Size());
	for (unsigned i = 0; i < Vertices.Size() && i < OriginalPts.Size(); i++)
	{
		vertex_t* vertex = Vertices[i];
		PrevPts[i] = vertex->p;
		const DVector2& base = OriginalPts[i];
		vertex->set(StartSpot.X + base.X * cosine - base.Y * sine, StartSpot.Y + base.X * sine + base.Y * cosine);
	}
	AdjustPolyobjLines(*this);
	Angle += angle;
	LinkPolyobj();
	return true;
}
