#pragma once
// BlockLinesIterator and BlockThingsIterator: the script objects that walk
// the lines or actors around a point in every portal group the box reaches.

#include "objects/object.h"
#include "simulation/movement/multi_block_iterators.h"

// Each owns the group list its walk reads, so the list lives as long as the
// walk. Neither is ever saved: a position inside the blockmap means nothing
// in another session. A script may keep one beyond the level it was made
// for; its walk then ends without touching that level again.
class DBlockLinesIterator : public DObject
{
	DECLARE_CLASS(DBlockLinesIterator, DObject)
public:
	// A null origin aborts the running script.
	static DBlockLinesIterator* Create(AActor* origin, double checkradius);
	static DBlockLinesIterator* CreateFromPos(double x, double y, double z, double height, double radius,
		sector_t* start = nullptr);

	bool Next();

	FPortalGroupArray check;
	FMultiBlockLinesIterator it;
	line_t* curline = nullptr;
	TVector3<double> position;
	int portalflags = 0;

private:
	DBlockLinesIterator(AActor* origin, double checkradius);
	DBlockLinesIterator(FLevelLocals* level, double x, double y, double z, double height, double radius,
		sector_t* start);

	uint32_t CreatedAt;
};

class DBlockThingsIterator : public DObject
{
	DECLARE_CLASS(DBlockThingsIterator, DObject)
public:
	static DBlockThingsIterator* Create(AActor* origin, double checkradius, bool ignorerestricted);
	static DBlockThingsIterator* CreateFromPos(double x, double y, double z, double height, double radius,
		bool ignorerestricted);

	bool Next();
	size_t PropagateMark() override;

	FPortalGroupArray check;
	FMultiBlockThingsIterator it;
	AActor* thing = nullptr;
	TVector3<double> position;
	int portalflags = 0;

private:
	DBlockThingsIterator(AActor* origin, double checkradius, bool ignorerestricted);
	DBlockThingsIterator(FLevelLocals* level, double x, double y, double z, double height, double radius,
		bool ignorerestricted);

	uint32_t CreatedAt;
};
