#pragma once
// The game palette of the picture targets: 256 different colours, set once
// per process, so that colour matching has something to match against.

#include <cstdint>

#include "textures/palette.h"

namespace fuzzsupport
{

inline void SetFuzzPalette()
{
	uint8_t colors[768];
	for (int i = 0; i < 768; i++) colors[i] = uint8_t(i * 7 / 3);
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(colors, 0);
}

// SetFuzzPalette on the first call only.
inline void UseFuzzPalette()
{
	static const bool ready = [] {
		SetFuzzPalette();
		return true;
	}();
	(void)ready;
}

} // namespace fuzzsupport
