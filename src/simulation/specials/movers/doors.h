#pragma once
// Doors: the ceiling rises to just below the lowest neighbouring ceiling,
// waits and comes back down, with the kinds that only open, only close or
// start after a wait.

#include "simulation/specials/movers/sector_effect.h"

class AActor;

class DDoor : public DMovingCeiling
{
	DECLARE_CLASS(DDoor, DMovingCeiling)
public:
	enum EVlDoor
	{
		doorClose,
		doorOpen,
		doorRaise,
		doorWaitRaise,
		doorCloseWaitOpen,
		doorWaitClose,
	};

	// type: an EVlDoor (the map loader passes its kinds as numbers).
	void Construct(sector_t* sector, int type, double speed, int delay, int lightTag, int topcountdown);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	// Starts the door's sound sequence for opening (raise) or closing; none
	// while the sequence already playing is the same (curseqPlaying).
	void DoorSound(bool raise, bool curseqPlaying = false) const;

	EVlDoor m_Type = doorClose;
	double m_TopDist = 0;
	double m_BotDist = 0;
	double m_OldFloorDist = 0;
	vertex_t* m_BotSpot = nullptr;
	double m_Speed = 0;
	// 1 up, -1 down, 0 waiting at the top, 2 the initial wait.
	int m_Direction = 0;
	int m_TopWait = 0;
	int m_TopCountdown = 0;
	int m_LightTag = 0;

private:
	// The ceiling distance when closed: the floor's height at the bottom
	// spot, measured again when the floor moved under the door.
	void SetBottom(bool underLift);
	void FollowLight() const;
};

// Starts doors of the kind on the tagged sectors, or with tag 0 on the back
// sector of the line the thing used (the manual door); false when none
// started. lock: the key lock the thing must pass.
bool EV_DoDoor(FLevelLocals* level, DDoor::EVlDoor type, line_t* line, AActor* thing, int tag, double speed,
	int delay, int lock, int lightTag, bool boomgen = false, int topcountdown = 0);
