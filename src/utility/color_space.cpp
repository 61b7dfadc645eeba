#include "utility/color_space.h"

#include <algorithm>
#include <cmath>

void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v)
{
	const float maximum = std::max({ r, g, b });
	const float minimum = std::min({ r, g, b });
	const float delta = maximum - minimum;
	*v = maximum;
	if (maximum == 0 || delta == 0)
	{
		// Greys have no hue; 0 keeps the conversion back exact.
		*s = 0;
		*h = 0;
		return;
	}
	*s = delta / maximum;
	float hue;
	if (r == maximum)
	{
		hue = (g - b) / delta;
	}
	else if (g == maximum)
	{
		hue = 2 + (b - r) / delta;
	}
	else
	{
		hue = 4 + (r - g) / delta;
	}
	hue *= 60;
	if (hue < 0)
	{
		hue += 360;
	}
	*h = hue;
}

void HSVtoRGB(float* r, float* g, float* b, float h, float s, float v)
{
	if (s == 0)
	{
		*r = *g = *b = v;
		return;
	}
	const float sector = std::fmod(h, 360.f) / 60;
	const int index = int(std::floor(sector));
	const float fraction = sector - float(index);
	const float p = v * (1 - s);
	const float q = v * (1 - s * fraction);
	const float t = v * (1 - s * (1 - fraction));
	switch (index)
	{
	case 0: *r = v; *g = t; *b = p; break;
	case 1: *r = q; *g = v; *b = p; break;
	case 2: *r = p; *g = v; *b = t; break;
	case 3: *r = p; *g = q; *b = v; break;
	case 4: *r = t; *g = p; *b = v; break;
	default: *r = v; *g = p; *b = q; break;
	}
}
