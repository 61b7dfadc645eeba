#pragma once
// The automap's "drawn" marks of the subsectors: in the level document as
// six marks to a character (FLevelLocals::SerializeSubsectors), and rebuilt
// from the lines the automap already shows (RecalculateDrawnSubsectors).

#include <cstdint>

// The automap's "drawn" flag of a subsector (the line flag of a line the
// automap already shows is ML_MAPPED).
constexpr uint16_t SSECMF_DRAWN = 0x2;
