#pragma once
// Ceilings: a sector's ceiling moved by an amount or to a neighbour's height,
// perpetual and one-time crushers that may rest in stasis, and ceilings that
// change the texture and special when they stop.

#include "simulation/specials/movers/sector_effect.h"

class DCeiling : public DMovingCeiling
{
	DECLARE_CLASS(DCeiling, DMovingCeiling)
public:
	enum ECeiling
	{
		DownByValue,
		UpByValue,
		ToValue,
		DownToHighestNeighbourFloor,
		DownInstant,
		UpInstant,
		CrushAndRaise,
		DownAndCrush,
		NoTarget,
		CrushRaiseAndStay,
		UpToNextCeiling,
		DownToLowestNeighbourCeiling,
		DownToFloor,
		UpToHighestNeighbourCeiling,
		DownToHighestNeighbourCeiling,
		UpToLowestNeighbourCeiling,
		DownToNextCeiling,
		UpToHighestNeighbourFloor,
		UpToFloor,
		UpByShortestUpper,
		DownByShortestUpper,
		// What the ceiling does to the sector when it stops.
		ChangeZeroSpecial,
		ChangeCopySpecial,
		ChangeTextureOnly,
	};

	enum ECrushMode
	{
		DoomCrush = 0,
		HexenCrush = 1,
		// Slows to an eighth of a unit per tic while something is caught.
		SlowCrush = 2,
	};

	void Construct(sector_t* sector) { DMovingCeiling::Construct(sector); }
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	void PlayCeilingSound();

	ECeiling m_Type = DownByValue;
	double m_BottomHeight = 0;
	double m_TopHeight = 0;
	double m_Speed = 0;
	double m_Speed1 = 0;
	double m_Speed2 = 0;
	ECrushMode m_CrushMode = DoomCrush;
	// 0 normal sound, 1 semi-silent, 2 silent.
	int m_Silent = 0;
	int m_Crush = -1;
	// 1 up, -1 down, 0 in stasis.
	int m_Direction = 0;
	FTextureID m_Texture;
	secspecial_t m_NewSpecial;
	int m_Tag = 0;
	int m_OldDirection = 0;
};

// Starts a ceiling of the kind on the sector; false when its ceiling is
// busy. silent: 0, 1 or 2, plus 4 for silence when the move is instant;
// change: bits 0-1 what changes, bit 2 the model is the neighbour at the
// destination, else the line's front sector.
bool CreateCeiling(FLevelLocals* level, sector_t* sector, DCeiling::ECeiling type, line_t* line, int tag, double speed,
	double speed2, double height, int crush, int silent, int change, DCeiling::ECrushMode crushmode);
// CreateCeiling on every sector of the tag; tag 0 the line's back sector
// (tagged with its number | 0x1000000, so that it restarts from stasis).
bool EV_DoCeiling(FLevelLocals* level, DCeiling::ECeiling type, line_t* line, int tag, double speed, double speed2,
	double height, int crush, int silent, int change, DCeiling::ECrushMode crushmode);
// Restarts the crushers of the tag that rest in stasis.
void ActivateInStasisCeiling(FLevelLocals* level, int tag);
// Puts the moving crushers of the tag into stasis, or removes them.
bool EV_CeilingCrushStop(FLevelLocals* level, int tag, bool remove);
// Ends whatever moves the tagged sectors' ceilings.
bool EV_StopCeiling(FLevelLocals* level, int tag, line_t* line);
