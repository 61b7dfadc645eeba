#pragma once
// Doors: the ceiling rises to just below the lowest neighbouring ceiling,
// waits and comes back down, with the kinds that only open, only close or
// start after a wait.

#include "simulation/specials/movers/sector_effect.h"

class AActor;
struct FDoorAnimation;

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

// The sliding door: the ceiling opens at once and the door's look is a
// sequence of middle textures on its lines, played forwards to open and
// backwards to close; the lines block while the door is shut.
class DAnimatedDoor : public DMovingCeiling
{
	DECLARE_CLASS(DAnimatedDoor, DMovingCeiling)
public:
	enum EADType
	{
		adOpenClose,
		adClose,
	};
	enum EStatus
	{
		Opening,
		HeldOpen,
		Closing,
		Done,
	};

	void Construct(sector_t* sector, line_t* line, int speed, int delay, FDoorAnimation* anim, EADType type);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	// Shuts the door unless something stands in it; false when it stays open.
	bool StartClosing();

	line_t* m_Line1 = nullptr;
	line_t* m_Line2 = nullptr;
	int m_Frame = 0;
	FDoorAnimation* m_DoorAnim = nullptr;
	int m_Timer = 0;
	double m_BotDist = 0;
	int m_Status = Opening;
	int m_Type = adOpenClose;
	int m_Speed = 0;
	int m_Delay = 0;
	bool m_SetBlock1 = false;
	bool m_SetBlock2 = false;

private:
	// The timer runs out on the tic its value was 0 before the decrement,
	// so a timer of n waits n + 1 tics.
	bool TimerRanOut()
	{
		const bool ranOut = m_Timer == 0;
		CountDown(m_Timer);
		return ranOut;
	}
	void ShowFrame(int frame);
};

// Starts sliding doors on the tagged sectors, or with tag 0 on the back
// sector of the line (a door held open is told to close); false when none
// started.
bool EV_SlidingDoor(FLevelLocals* level, line_t* line, AActor* actor, int tag, int speed, int delay,
	DAnimatedDoor::EADType type);
