#pragma once
// Light transfers: the floors or ceilings of tagged sectors, or the sides of
// lines with an id, follow a control sector's light (list 39).

#include "level/level_locals.h"
#include "objects/thinker.h"

class DLightTransfer : public DThinker
{
	DECLARE_CLASS(DLightTransfer, DThinker)
public:
	// Copies the light at once and makes the targets' planes absolute.
	void Construct(sector_t* source, int tag, bool floor);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	void DoTransfer(int light, int tag, bool floor);

	sector_t* m_Source = nullptr;
	int m_TargetTag = 0;
	bool m_CopyFloor = false;
	int16_t m_LastLight = 0;
};

class DWallLightTransfer : public DThinker
{
	DECLARE_CLASS(DWallLightTransfer, DThinker)
public:
	enum
	{
		WLF_SIDE1 = 1,
		WLF_SIDE2 = 2,
		WLF_NOFAKECONTRAST = 4,
	};
	void Construct(sector_t* source, int lineId, uint8_t flags);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	void DoTransfer(int light, int lineId, uint8_t flags);

	sector_t* m_Source = nullptr;
	int m_TargetID = 0;
	int16_t m_LastLight = 0;
	uint8_t m_Flags = 0;
};
