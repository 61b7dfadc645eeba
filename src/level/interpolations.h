#pragma once
// The renderer's interpolations of what movers change between two tics: the
// frame draws the values between the previous tic's and the current ones,
// and puts the true ones back after drawing, so the play code never sees
// them. One interpolation per moving thing (a plane's height, a plane's or
// a wall part's texture offsets, a polyobject's vertices), shared by every
// mover that moves it: each holder keeps one reference. One that nobody
// holds any more removes itself in the first frame its value stands still.
// Each level keeps its interpolations in one list headed by its
// FInterpolator; the map parts point back at theirs.

#include <cstdint>

#include "objects/object.h"
#include "utility/tarray.h"

struct FLevelLocals;
struct FPolyObj;
struct sector_t;
struct side_t;

class DInterpolation : public DObject
{
	DECLARE_CLASS(DInterpolation, DObject)
public:
	DInterpolation* next = nullptr;
	DInterpolation* prev = nullptr;
	FLevelLocals* level = nullptr;
	int refcount = 0;

	int AddRef() { return ++refcount; }
	// Drops one reference; with force, the last one unlinks and destroys
	// the interpolation at once.
	int DelRef(bool force = false);
	void Serialize(FSerializer& arc) override;

	// Forgets the map part and leaves the level's list.
	virtual void UnlinkFromMap();
	// Takes the current values as the last tic's.
	virtual void UpdateInterpolation() = 0;
	virtual void Restore() = 0;
	virtual void Interpolate(double fraction) = 0;
	// After reading: whether the map part and selector it names exist.
	virtual bool ValidAfterLoad() const = 0;

	// Unlinks and destroys.
	void RemoveFromMap();

protected:
	// Joins the level's list with the current values as the old ones.
	void Start(FLevelLocals* owner);
};

class DSectorPlaneInterpolation : public DInterpolation
{
	DECLARE_CLASS(DSectorPlaneInterpolation, DInterpolation)
public:
	sector_t* sector = nullptr;
	double oldheight = 0, oldtexz = 0;
	double bakheight = 0, baktexz = 0;
	bool ceiling = false;
	// The interpolations of the 3D middle textures and linked sectors that
	// move with this plane, one reference each.
	TArray<DInterpolation*> attached;

	static DSectorPlaneInterpolation* Make(sector_t* sector, bool ceiling, bool attach);
	void Serialize(FSerializer& arc) override;
	void UnlinkFromMap() override;
	void UpdateInterpolation() override;
	void Restore() override;
	void Interpolate(double fraction) override;
	bool ValidAfterLoad() const override { return sector != nullptr; }
	size_t PropagateMark() override;
};

class DSectorScrollInterpolation : public DInterpolation
{
	DECLARE_CLASS(DSectorScrollInterpolation, DInterpolation)
public:
	sector_t* sector = nullptr;
	double oldx = 0, oldy = 0;
	double bakx = 0, baky = 0;
	bool ceiling = false;

	static DSectorScrollInterpolation* Make(sector_t* sector, bool ceiling);
	void Serialize(FSerializer& arc) override;
	void UnlinkFromMap() override;
	void UpdateInterpolation() override;
	void Restore() override;
	void Interpolate(double fraction) override;
	bool ValidAfterLoad() const override { return sector != nullptr; }
};

class DWallScrollInterpolation : public DInterpolation
{
	DECLARE_CLASS(DWallScrollInterpolation, DInterpolation)
public:
	side_t* side = nullptr;
	// 0 top, 1 middle, 2 bottom.
	int part = 0;
	double oldx = 0, oldy = 0;
	double bakx = 0, baky = 0;

	static DWallScrollInterpolation* Make(side_t* side, int part);
	void Serialize(FSerializer& arc) override;
	void UnlinkFromMap() override;
	void UpdateInterpolation() override;
	void Restore() override;
	void Interpolate(double fraction) override;
	bool ValidAfterLoad() const override { return side != nullptr && part >= 0 && part <= 2; }
};

class DPolyobjInterpolation : public DInterpolation
{
	DECLARE_CLASS(DPolyobjInterpolation, DInterpolation)
public:
	FPolyObj* poly = nullptr;
	// x and y of each vertex in turn.
	TArray<double> oldverts, bakverts;
	double oldcx = 0, oldcy = 0;
	double bakcx = 0, bakcy = 0;

	static DPolyobjInterpolation* Make(FPolyObj* poly);
	void Serialize(FSerializer& arc) override;
	void UnlinkFromMap() override;
	void UpdateInterpolation() override;
	void Restore() override;
	void Interpolate(double fraction) override;
	bool ValidAfterLoad() const override { return poly != nullptr; }
};

// Adds the scroll interpolations of both sides' middle textures of every
// line attached to the plane, each with one more reference, for the plane's
// own interpolation to hold.
void P_Start3dMidtexInterpolations(TArray<DInterpolation*>& list, sector_t* sector, bool ceiling);
// Adds the interpolations of the planes linked to the sector's floor
// (ceiling), each with one more reference.
void P_StartLinkedSectorInterpolations(TArray<DInterpolation*>& list, sector_t* sector, bool ceiling);

// A holder's reference in a savegame. Reading one that names no
// interpolation (a savegame from before they were saved) leaves null, and
// the holder takes its interpolation anew.
void SerializeInterpolation(FSerializer& arc, const char* key, DInterpolation*& held);
// Drops the holder's reference, if it still has a living one.
void ReleaseInterpolation(DInterpolation*& held, bool force = false);
