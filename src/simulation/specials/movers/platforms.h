#pragma once
// Lifts: a floor that travels between a low and a high height, waits at an
// end and comes back, in one-shot, perpetual and toggle kinds; perpetual
// lifts and toggles rest in stasis until their tag starts them again.

#include "simulation/specials/movers/sector_effect.h"

class DPlat : public DMovingFloor
{
	DECLARE_CLASS(DPlat, DMovingFloor)
public:
	enum EPlatState
	{
		up,
		down,
		waiting,
		in_stasis,
	};

	enum EPlatType
	{
		platPerpetualRaise,
		platDownWaitUpStay,
		platDownWaitUpStayStone,
		platUpWaitDownStay,
		platUpNearestWaitDownStay,
		platDownByValue,
		platUpByValue,
		platUpByValueStay,
		platRaiseAndStay,
		platToggle,
		platDownToNearestFloor,
		platDownToLowestCeiling,
		platRaiseAndStayLockout,
	};

	void Construct(sector_t* sector) { DMovingFloor::Construct(sector); }
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	// The lift kinds a door's bottom does not follow down.
	bool IsLift() const { return m_Type == platDownWaitUpStay || m_Type == platDownWaitUpStayStone; }
	void PlayPlatSound(const char* sound);
	const char* GetSoundByType() const { return m_Type == platDownWaitUpStayStone ? "Floor" : "Platform"; }
	void Reactivate();
	void Stop();

	double m_Speed = 0;
	double m_Low = 0;
	double m_High = 0;
	int m_Wait = 0;
	int m_Count = 0;
	EPlatState m_Status = up;
	EPlatState m_OldStatus = up;
	int m_Crush = -1;
	int m_Tag = 0;
	EPlatType m_Type = platPerpetualRaise;
};

// Starts lifts of the kind on the sectors of the tag (tag 0: the line's back
// sector); height for the by-value kinds, delay in tics, lip below the
// lowest neighbour, change 1 or 2 takes the floor texture of the line's
// front sector (1 also clears the sector special). True when one started or
// a toggle was restarted.
bool EV_DoPlat(FLevelLocals* level, int tag, line_t* line, DPlat::EPlatType type, double height, double speed,
	int delay, int lip, int change);
// Restarts the lifts of the tag that rest in stasis.
void ActivateInStasisPlat(FLevelLocals* level, int tag);
// Stops the moving lifts of the tag into stasis, or removes them.
void EV_StopPlat(FLevelLocals* level, int tag, bool remove);
