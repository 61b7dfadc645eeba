#pragma once
// Switches: the texture change when a line's special fires, and the button
// thinker that animates it and flips a repeatable switch back.

#include "level/mapload/map_records.h"
#include "objects/thinker.h"
#include "textures/texture_animator.h"
#include "level/mapload/map_records.h"
#include "utility/vectors.h"

struct side_t;

// Whether the texture is a switch's.
bool P_IsSwitchTexture(FTextureID id);
// Shows the pressed switch of the side (its top, middle or bottom texture,
// the first that is a switch); true when it had one. useAgain: the line is
// repeatable and the switch flips back; special: the line's special, which
// picks the exit sound. quest receives the definition's quest-panel flag.
bool P_ChangeSwitchTexture(side_t* side, int useAgain, uint8_t special, bool* quest = nullptr);

class DActiveButton : public DThinker
{
	DECLARE_CLASS(DActiveButton, DThinker)
public:
	void Construct(side_t* side, int part, FSwitchDef* definition, const DVector2& pos, bool useAgain);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	// The next frame; true when the button is finished.
	bool AdvanceFrame();

	side_t* m_Side = nullptr;
	int8_t m_Part = 0;
	bool bFlippable = false;
	bool bReturning = false;
	FSwitchDef* m_SwitchDef = nullptr;
	int32_t m_Frame = 0;
	uint32_t m_Timer = 0;
	DVector2 m_Pos;

private:
	FSwitchDef* Current() const { return bReturning ? m_SwitchDef->PairDef : m_SwitchDef; }
	// The frame of the definition does not exist: a damaged savegame.
	bool FrameMissing() const;
};
