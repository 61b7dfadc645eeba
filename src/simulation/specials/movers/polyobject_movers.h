#pragma once
// The movers that drive polyobjects: turning, moving by a vector or to a
// point, and doors that slide or swing open, wait and close. The starters
// put one on a polyobject and on each polyobject that mirrors it.

#include "level/polyobjects.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "utility/vectors.h"

class DInterpolation;
struct FLevelLocals;
struct line_t;

// The thinker list of the polyobject movers.
constexpr int STAT_POLYACTION = 100;

enum podoortype_t : int
{
	PODOOR_NONE,
	PODOOR_SLIDE,
	PODOOR_SWING,
};

class DPolyAction : public DThinker
{
	DECLARE_CLASS(DPolyAction, DThinker)
public:
	void Construct(FPolyObj* polyNum);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	// Takes the polyobject's interpolation again, or drops the reference.
	void SetInterpolation();
	void StopInterpolation();
	// Ends the sound sequence and the mover.
	void Stop();
	double GetSpeed() const { return m_Speed; }

	FPolyObj* m_PolyObj = nullptr;
	// Degrees per tic for rotations (positive turns the angle up), map
	// units per tic for moves.
	double m_Speed = 0;
	// Degrees or map units still to go; -1 for a rotation without end.
	double m_Dist = 0;
	DInterpolation* m_Interpolation = nullptr;

protected:
	void SerializeAction(FSerializer& arc);
};

class DRotatePoly : public DPolyAction
{
	DECLARE_CLASS(DRotatePoly, DPolyAction)
public:
	void Construct(FPolyObj* polyNum) { DPolyAction::Construct(polyNum); }
	void Tick() override;
};

class DMovePoly : public DPolyAction
{
	DECLARE_CLASS(DMovePoly, DPolyAction)
public:
	void Construct(FPolyObj* polyNum);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	// The direction of the move in degrees, and the offset of one tic.
	double m_Angle = 0;
	DVector2 m_Speedv = { 0, 0 };
};

class DMovePolyTo : public DPolyAction
{
	DECLARE_CLASS(DMovePolyTo, DPolyAction)
public:
	void Construct(FPolyObj* polyNum);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	DVector2 m_Speedv = { 0, 0 };
	// Where the start spot ends.
	DVector2 m_Target = { 0, 0 };
};

class DPolyDoor : public DMovePoly
{
	DECLARE_CLASS(DPolyDoor, DMovePoly)
public:
	void Construct(FPolyObj* polyNum, podoortype_t type);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	// Degrees: the direction of a sliding door's move.
	double m_Direction = 0;
	double m_TotalDist = 0;
	// The wait left before closing.
	int m_Tics = 0;
	// Negative: the door stays open for good and blocks its polyobject.
	int m_WaitTics = 0;
	podoortype_t m_Type = PODOOR_NONE;
	bool m_Close = false;

private:
	void TickSlide();
	void TickSwing();
};

// Starters: polyNum names the first polyobject; false when it does not exist
// or no mover could start. The line is the activating one (unused).
// speed and byte angle unconverted: 256 to the turn, 0 a full turn, 255 for
// ever; direction +1 left, -1 right.
bool EV_RotatePoly(FLevelLocals* level, line_t* line, int polyNum, int speed, int byteAngle, int direction,
	bool overRide);
bool EV_MovePoly(FLevelLocals* level, line_t* line, int polyNum, double speed, DAngle angle, double dist,
	bool overRide);
bool EV_MovePolyTo(FLevelLocals* level, line_t* line, int polyNum, double speed, const DVector2& targ,
	bool overRide);
// angle: the direction of a sliding door, the angle a swinging door opens by.
bool EV_OpenPolyDoor(FLevelLocals* level, line_t* line, int polyNum, double speed, DAngle angle, int delay,
	double distance, podoortype_t type);
// True when the polyobject exists; its live mover is stopped.
bool EV_StopPoly(FLevelLocals* level, int polyNum);

// True when the level has the polyobject with the number and a live mover
// drives it.
bool PO_Busy(FLevelLocals* level, int polyNum);
