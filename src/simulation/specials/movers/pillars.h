#pragma once
// Pillars: a sector's floor and ceiling moved toward each other until they
// meet, or apart from a closed sector, timed to arrive together.

#include "simulation/specials/movers/sector_effect.h"

class DPillar : public DMover
{
	DECLARE_CLASS(DPillar, DMover)
public:
	enum EPillar
	{
		pillarBuild,
		pillarOpen,
	};

	// Takes both plane slots and sets the targets and speeds: floordist
	// and ceilingdist are the planes' ways, 0 for the default one (building:
	// meeting half way; opening: the lowest neighbouring floor and highest
	// neighbouring ceiling).
	void Construct(sector_t* sector, EPillar type, double speed, double floordist, double ceilingdist, int crush,
		bool hexencrush);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void Tick() override;

	EPillar m_Type = pillarBuild;
	double m_FloorSpeed = 0;
	double m_CeilingSpeed = 0;
	double m_FloorTarget = 0;
	double m_CeilingTarget = 0;
	int m_Crush = -1;
	bool m_HexenCrush = false;
	DInterpolation* m_InterpCeiling = nullptr;
	DInterpolation* m_InterpFloor = nullptr;
};

// A pillar on every tagged sector (tag 0: the line's back sector) whose
// planes are free, building only open sectors and opening only closed ones.
// True when one started.
bool EV_DoPillar(FLevelLocals* level, DPillar::EPillar type, line_t* line, int tag, double speed, double height,
	double height2, int crush, bool hexencrush);
