#include "draw2d/software_canvas.h"

#include <algorithm>

#include "utility/cpu_info.h"

DCanvas::DCanvas(int width, int height, bool bgra) : width(width), height(height), pitch(width), bgra(bgra)
{
	if (width > 640)
	{
		if (CPU.DataL1LineSize == 0)
		{
			CPU.DataL1LineSize = 32;
		}
		const int lineSize = CPU.DataL1LineSize;
		pitch = width + (CPU.bPitchPadFullLine ? lineSize : std::max(lineSize, 8) - 8);
	}
	pixels.Resize(unsigned(pitch * height * (bgra ? 4 : 1)));
	std::fill(pixels.begin(), pixels.end(), uint8_t(0));
}
