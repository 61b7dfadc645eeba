#pragma once
// The renderer's interpolations of what movers change between two tics: the
// view draws the values between the previous tic's and the current ones.
// One interpolation per moving thing, shared by every mover that moves it
// (a plane and the middle textures attached to it); each holder keeps one
// reference and the last release ends it.

#include "level/mapload/map_records.h"

struct FPolyObj;

class FInterpolation
{
public:
	virtual ~FInterpolation() = default;

	void AddRef() { refcount++; }
	// Drops one reference; after the last the interpolation is gone.
	void DelRef();
	// Ends the interpolation whoever still holds it.
	void ForceRelease();
	int RefCount() const { return refcount; }

protected:
	// The interpolated thing forgets its interpolation.
	virtual void Detach() {}

private:
	int refcount = 0;
};

// The texture offsets of one part of a side (a scrolling wall, a solid middle
// texture carried by its plane).
class FWallScrollInterpolation : public FInterpolation
{
public:
	FWallScrollInterpolation(side_t* side, int part) : side(side), part(part) {}

	side_t* Side() const { return side; }
	int Part() const { return part; }

protected:
	void Detach() override;

private:
	side_t* side;
	int part;
};

// The height of a sector's moving floor or ceiling, or the offsets of a
// scrolling plane.
class FSectorPlaneInterpolation : public FInterpolation
{
public:
	FSectorPlaneInterpolation(sector_t* sector, int position) : sector(sector), position(position) {}

	sector_t* Sector() const { return sector; }
	int Position() const { return position; }

protected:
	void Detach() override;

private:
	sector_t* sector;
	int position;
};

// The vertices of a moving polyobject.
class FPolyobjInterpolation : public FInterpolation
{
public:
	explicit FPolyobjInterpolation(FPolyObj* poly) : poly(poly) {}

	FPolyObj* Poly() const { return poly; }

protected:
	void Detach() override;

private:
	FPolyObj* poly;
};
