#pragma once
// Blockmap walks repeated for every portal group a box reaches through linked
// portals, reporting where the query point lies in each group.

#include "simulation/movement/blockmap_iterators.h"
#include "utility/vectors.h"

class AActor;

class FMultiBlockLinesIterator
{
public:
	struct CheckResult
	{
		line_t* line;
		TVector3<double> position;
		int portalflags;
	};

	FPortalGroupArray& groups;
	// x, y of the query and, as the third component, the check radius.
	TVector3<double> origin;
	DVector2 offset;
	sector_t* startsector;
	sector_t* cursector;
	int16_t startgroup;
	int16_t portalflags;
	int16_t index;
	bool goup, godown;
	FBlockLinesIterator cells;
	FBoundingBox box;

	FMultiBlockLinesIterator(FPortalGroupArray& check, AActor* origin, double checkradius = -1);
	FMultiBlockLinesIterator(FPortalGroupArray& check, FLevelLocals* level, double checkx, double checky, double checkz,
		double checkh, double checkradius, sector_t* newsec);
	bool Next(CheckResult* item);
	void Reset();
	bool GoUp(double x, double y);
	bool GoDown(double x, double y);

private:
	bool startIteratorForGroup(int group);
	bool GoThrough(int plane, bool& allowed, int flags);
};

class FMultiBlockThingsIterator
{
public:
	struct CheckResult
	{
		AActor* thing;
		TVector3<double> position;
		int portalflags;
	};

	FPortalGroupArray& groups;
	TVector3<double> origin;
	int16_t startgroup;
	int16_t portalflags;
	int16_t index;
	FBlockThingsIterator cells;
	FBoundingBox box;

	FMultiBlockThingsIterator(FPortalGroupArray& check, AActor* origin, double checkradius = -1, bool ignorerestricted = false);
	FMultiBlockThingsIterator(FPortalGroupArray& check, FLevelLocals* level, double checkx, double checky, double checkz,
		double checkh, double checkradius, bool ignorerestricted, sector_t* newsec);
	bool Next(CheckResult* item);
	void Reset();

private:
	void startIteratorForGroup(int group);
};
