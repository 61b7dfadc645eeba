#pragma once
// Floors: a sector's floor moved to a neighbour's height, by an amount, to a
// ceiling, at once or crushing, with a texture and special change at the
// end.

#include "simulation/specials/movers/sector_effect.h"

class DFloor : public DMovingFloor
{
	DECLARE_CLASS(DFloor, DMovingFloor)
public:
	enum EFloor
	{
		floorLowerToLowest,
		floorLowerToNearest,
		floorLowerToHighest,
		floorLowerByValue,
		floorRaiseByValue,
		floorRaiseToHighest,
		floorRaiseToNearest,
		floorRaiseAndCrush,
		floorRaiseAndCrushDoom,
		floorCrushStop,
		floorLowerInstant,
		floorRaiseInstant,
		floorMoveToValue,
		floorRaiseToLowestCeiling,
		floorRaiseByTexture,
		floorLowerAndChange,
		floorRaiseAndChange,
		floorRaiseToLowest,
		floorRaiseToCeiling,
		floorLowerToLowestCeiling,
		floorLowerByTexture,
		floorLowerToCeiling,
		donutRaise,
		buildStair,
		waitStair,
		resetStair,
		// What the floor does to the sector when it arrives.
		genFloorChg0,
		genFloorChgT,
		genFloorChg,
	};

	// The stair builder's direction.
	enum EStair
	{
		buildUp,
		buildDown,
	};

	void Construct(sector_t* sector) { DMovingFloor::Construct(sector); }
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	void StartFloorSound();
	// The texture (and with change 1 or 3 the special) the floor gives the
	// sector when it arrives, from the model sector.
	void SetFloorChangeType(sector_t* model, int change);

	EFloor m_Type = floorLowerToLowest;
	int m_Crush = -1;
	bool m_Hexencrush = false;
	bool m_Instant = false;
	int m_Direction = 0;
	secspecial_t m_NewSpecial;
	FTextureID m_Texture;
	double m_FloorDestDist = 0;
	double m_Speed = 0;
	int m_ResetCount = 0;
	double m_OrgDist = 0;
	int m_Delay = 0;
	int m_PauseTime = 0;
	int m_StepTime = 0;
	int m_PerStepTime = 0;
};

// Starts a floor of the kind on the sector; false when its floor is busy.
// height: the kind's height or gap; crush -1 for none; change: the change
// mode (bits 0-1 what changes, bit 2 the model is the neighbour at the
// destination, else the line's front sector).
bool CreateFloor(FLevelLocals* level, sector_t* sector, DFloor::EFloor type, line_t* line, double speed,
	double height, int crush, int change, bool hexencrush, bool hereticlower);
// CreateFloor on every sector of the tag (tag 0: the line's back sector);
// true when one started.
bool EV_DoFloor(FLevelLocals* level, DFloor::EFloor type, line_t* line, int tag, double speed, double height,
	int crush, int change, bool hexencrush, bool hereticlower = false);
// Ends the crushing floors of the tag.
bool EV_FloorCrushStop(FLevelLocals* level, int tag, line_t* line);
// Ends every floor mover of the tag.
bool EV_StopFloor(FLevelLocals* level, int tag, line_t* line);

// Builds a staircase from every free tagged sector (tag 0: the line's back
// sector): steps stairsize apart, moving in periods of stairsize / speed
// tics with delay tics between them, returning after reset tics when reset
// is not 0. igntxt: the steps need not share the first one's floor texture.
// usespecials: 1 follow sector specials 26 and 27, 2 synchronise the
// steps, 4 the first step crushes.
bool EV_BuildStairs(FLevelLocals* level, int tag, DFloor::EStair type, line_t* line, double stairsize, double speed,
	int delay, int reset, int igntxt, int usespecials);
// Sinks every free tagged pillar to the floor outside its pool while the
// pool rises there and takes that floor's texture.
bool EV_DoDonut(FLevelLocals* level, int tag, line_t* line, double pillarspeed, double slimespeed);
// A floor that ends frees its staircase once no step of it moves.
void ReleaseStairLock(sector_t* sector);
