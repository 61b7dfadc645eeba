#pragma once
// Pushers and thrusters: wind and current on the things in a sector, pushes
// and pulls around a point source, and constant thrusts by thing kind and
// position, changing velocities without moving the map.

#include "level/level_locals.h"
#include "objects/thinker.h"
#include "utility/vectors.h"

class AActor;

class DPusher : public DThinker
{
	DECLARE_CLASS(DPusher, DThinker)
public:
	enum EPusher
	{
		p_push = 0,
		p_wind = 2,
		p_current = 3,
	};

	// With a line, the push is the line's direction and length; without
	// one, magnitude at angle (in 256ths of a turn). A point source reaches
	// twice its magnitude.
	void Construct(EPusher kind, line_t* line, int magnitude, int angle, AActor* source, int affectee);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	// The affected sector's index when the kind matches and that sector
	// carries the tag, else -1.
	int CheckForSectorMatch(EPusher kind, int tag) const;
	// The push of magnitude at angle, as made without a line.
	void SetForce(int magnitude, int angle);

	EPusher type = p_push;
	AActor* source = nullptr;
	DVector2 pushvec;
	double magnitude = 0;
	double radius = 0;
	int affectee = 0;

private:
	void PushAroundSource();
	void PushInSector();
};

class DThruster : public DThinker
{
	DECLARE_CLASS(DThruster, DThinker)
public:
	// type: 1 other things, 2 players, 4 monsters, 8 missiles, 16 things
	// with WINDTHRUST; location: 1 on the floor, 2 in the air, 4 at the
	// ceiling.
	void Construct(sector_t* sector, double x, double y, int type, int location);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	DVector2 pushvec;
	sector_t* sector = nullptr;
	int type = 0;
	int location = 0;
};

// Sets the force of the tag's wind (or current) pushers, making one on each
// tagged sector that has none.
void AdjustPusher(FLevelLocals* level, int tag, int magnitude, int angle, bool wind);
