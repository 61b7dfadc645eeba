// The walk along a polyobject's mirrors: each polyobject once, so that a
// cycle of mirrors ends where it began.

#include "level/polyobjects.h"
#include "utility/printf.h"

FPolyMirrorIterator::FPolyMirrorIterator(FPolyObj* poly) : CurPoly(poly), NumUsedPolys(0)
{
	if (poly != nullptr) UsedPolys[NumUsedPolys++] = poly->tag;
}

FPolyObj* FPolyMirrorIterator::NextMirror()
{
	FPolyObj* poly = CurPoly;
	if (poly == nullptr) return nullptr;
	CurPoly = nullptr;
	const int mirror = poly->GetMirror();
	if (mirror == 0 || NumUsedPolys >= MaxMirrors) return poly;
	for (int i = 0; i < NumUsedPolys; i++)
	{
		if (UsedPolys[i] == mirror) return poly;
	}
	UsedPolys[NumUsedPolys++] = mirror;
	CurPoly = PO_GetPolyobj(poly->Level, mirror);
	if (CurPoly == nullptr)
	{
		Printf("Invalid mirror polyobj num %d for polyobj num %d\n", mirror, UsedPolys[NumUsedPolys - 2]);
	}
	return poly;
}
