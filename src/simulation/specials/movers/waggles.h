#pragma once
// Waggles: a floor or ceiling that bobs on a sine wave whose amplitude
// grows, holds for a time and fades, after which the plane stands exactly
// where it started.

#include "simulation/specials/movers/sector_effect.h"

class DWaggleBase : public DMover
{
	DECLARE_CLASS(DWaggleBase, DMover)
public:
	enum EWaggleState
	{
		WGLSTATE_EXPAND = 1,
		WGLSTATE_STABLE,
		WGLSTATE_REDUCE,
	};

	void Construct(sector_t* sector) { DMover::Construct(sector); }
	void Serialize(FSerializer& arc) override;
	// One tic of the wave on the ceiling or the floor. Things in the way
	// never stop it: they are crushed or carried.
	void DoWaggle(bool ceiling);

	double m_OriginalDist = 0;
	// The phase, in 64ths of a turn.
	double m_Accumulator = 0;
	double m_AccDelta = 0;
	double m_TargetScale = 0;
	double m_Scale = 0;
	double m_ScaleDelta = 0;
	// Tics at full amplitude; -1 forever.
	int m_Ticker = 0;
	int m_State = WGLSTATE_EXPAND;
};

class DFloorWaggle : public DWaggleBase
{
	DECLARE_CLASS(DFloorWaggle, DWaggleBase)
public:
	void Construct(sector_t* sector);
	void Tick() override { DoWaggle(false); }

protected:
	int InterpolatedPlane() const override { return sector_t::FloorMove; }
};

class DCeilingWaggle : public DWaggleBase
{
	DECLARE_CLASS(DCeilingWaggle, DWaggleBase)
public:
	void Construct(sector_t* sector);
	void Tick() override { DoWaggle(true); }

protected:
	int InterpolatedPlane() const override { return sector_t::CeilingMove; }
};

// Starts a waggle on the floor (or ceiling) of every tagged sector whose
// plane is free (tag 0: the line's back sector). height: amplitude in 64ths
// of 8 units, speed: phase advance in 64ths of a 64th turn per tic, offset:
// starting phase, timer: seconds at full amplitude, 0 forever. True when one
// started.
bool EV_StartWaggle(FLevelLocals* level, int tag, line_t* line, int height, int speed, int offset, int timer,
	bool ceiling);
