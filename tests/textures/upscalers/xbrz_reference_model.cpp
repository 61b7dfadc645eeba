// The xBRZ reference model of upscale_reference_models.h: no row buffer, no
// carry and no bands; every corner point is classified from its twelve
// pixels, and the blend steps are cell lists applied through the rotation
// mapping at run time.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "upscale_reference_models.h"

namespace upref
{
namespace
{

// View cells "rc:M/N" (mixed by M/N) or "rc:=" (set), by kind and factor 2-6.
constexpr const char* XbrzCellLists[5][5] = {
	{ // BlendSteepAndShallowLine
		"10:1/4 01:1/4 11:5/6",
		"20:1/4 02:1/4 21:3/4 12:3/4 22:=",
		"03:1/4 30:1/4 13:3/4 31:3/4 22:1/3 23:= 32:= 33:=",
		"04:1/4 23:1/4 32:1/4 40:1/4 14:3/4 41:3/4 33:2/3 24:= 34:= 42:= 43:= 44:=",
		"05:1/4 24:1/4 42:1/4 50:1/4 15:3/4 34:3/4 43:3/4 51:3/4 25:= 35:= 44:= 45:= 52:= 53:= 54:= 55:=",
	},
	{ // BlendShallowLine
		"10:1/4 11:3/4",
		"20:1/4 12:1/4 21:3/4 22:=",
		"22:1/4 30:1/4 23:3/4 31:3/4 32:= 33:=",
		"24:1/4 32:1/4 40:1/4 33:3/4 41:3/4 34:= 42:= 43:= 44:=",
		"34:1/4 42:1/4 50:1/4 35:3/4 43:3/4 51:3/4 44:= 45:= 52:= 53:= 54:= 55:=",
	},
	{ // BlendSteepLine
		"01:1/4 11:3/4",
		"02:1/4 21:1/4 12:3/4 22:=",
		"03:1/4 22:1/4 13:3/4 32:3/4 23:= 33:=",
		"04:1/4 23:1/4 42:1/4 14:3/4 33:3/4 24:= 34:= 43:= 44:=",
		"05:1/4 24:1/4 43:1/4 15:3/4 34:3/4 53:3/4 25:= 35:= 44:= 45:= 54:= 55:=",
	},
	{ // BlendDiagonalLine
		"11:1/2",
		"12:1/8 21:1/8 22:7/8",
		"23:1/2 32:1/2 33:=",
		"24:1/8 33:1/8 42:1/8 34:7/8 43:7/8 44:=",
		"35:1/2 44:1/2 53:1/2 45:= 54:= 55:=",
	},
	{ // BlendCorner
		"11:21/100",
		"22:45/100",
		"23:9/100 32:9/100 33:68/100",
		"34:23/100 43:23/100 44:86/100",
		"35:6/100 53:6/100 45:42/100 54:42/100 55:97/100",
	},
};

enum Kind
{
	SteepAndShallowLine,
	ShallowLine,
	SteepLine,
	DiagonalLine,
	Corner,
};

enum : int
{
	None = 0,
	Normal = 1,
	Dominant = 2,
};

int Channel(uint32_t pixel, int shift)
{
	return int(pixel >> shift & 0xFF);
}

double Luma(double r, double g, double b)
{
	const double greenWeight = 1 - 0.2627 - 0.0593;
	return 0.2627 * r + greenWeight * g + 0.0593 * b;
}

double TableDistance(uint32_t p, uint32_t q)
{
	// Halved differences, as the table's index holds them, doubled again.
	const double r = 2.0 * ((Channel(p, 16) - Channel(q, 16)) / 2);
	const double g = 2.0 * ((Channel(p, 8) - Channel(q, 8)) / 2);
	const double b = 2.0 * ((Channel(p, 0) - Channel(q, 0)) / 2);
	const double y = Luma(r, g, b);
	const double cb = (b - y) * 0.5315190815350271;
	const double cr = (r - y) * 0.6781500067815001;
	return double(float(std::sqrt(y * y + cb * cb + cr * cr)));
}

double ComputedDistance(uint32_t p, uint32_t q, double luminanceWeight)
{
	const double r = Channel(p, 16) - Channel(q, 16);
	const double g = Channel(p, 8) - Channel(q, 8);
	const double b = Channel(p, 0) - Channel(q, 0);
	const double y = Luma(r, g, b);
	const double cb = (b - y) * 0.5315190815350271;
	const double cr = (r - y) * 0.6781500067815001;
	return std::sqrt((luminanceWeight * y) * (luminanceWeight * y) + cb * cb + cr * cr);
}

struct Model
{
	const Pixels& source;
	int width;
	int height;
	XbrzFormat format;
	XbrzSettings settings;

	uint32_t At(int x, int y) const
	{
		if (x >= 0 && y >= 0 && x < width && y < height)
		{
			return source.at(size_t(y) * size_t(width) + size_t(x));
		}
		if (format != XbrzFormat::Opaque)
		{
			return 0;
		}
		return source.at(size_t(std::clamp(y, 0, height - 1)) * size_t(width) + size_t(std::clamp(x, 0, width - 1)));
	}

	double Distance(uint32_t p, uint32_t q) const
	{
		if (format == XbrzFormat::Opaque)
		{
			return TableDistance(p, q);
		}
		const double base =
			format == XbrzFormat::Alpha ? TableDistance(p, q) : ComputedDistance(p, q, settings.luminanceWeight);
		const double ap = Channel(p, 24) * (1.0 / 255);
		const double aq = Channel(q, 24) * (1.0 / 255);
		return std::min(ap, aq) * base + 255 * std::abs(ap - aq);
	}

	bool Match(uint32_t p, uint32_t q) const { return Distance(p, q) < settings.equalColorTolerance; }

	// The corner point below and right of (x, y): upperLeft, upperRight,
	// lowerLeft, lowerRight.
	std::array<int, 4> Classify(int x, int y) const
	{
		auto P = [&](int r, int c) { return At(x + c, y + r); };
		std::array<int, 4> corners{None, None, None, None};
		if ((P(0, 0) == P(0, 1) && P(1, 0) == P(1, 1)) || (P(0, 0) == P(1, 0) && P(0, 1) == P(1, 1)))
		{
			return corners;
		}
		const double bias = settings.centerDirectionBias;
		const double rising = Distance(P(1, -1), P(0, 0)) + Distance(P(0, 0), P(-1, 1)) + Distance(P(2, 0), P(1, 1)) +
			Distance(P(1, 1), P(0, 2)) + bias * Distance(P(1, 0), P(0, 1));
		const double falling = Distance(P(0, -1), P(1, 0)) + Distance(P(1, 0), P(2, 1)) + Distance(P(-1, 0), P(0, 1)) +
			Distance(P(0, 1), P(1, 2)) + bias * Distance(P(0, 0), P(1, 1));
		const double threshold = settings.dominantDirectionThreshold;
		if (!(rising >= falling))
		{
			const int kind = threshold * rising >= falling ? Normal : Dominant;
			if (P(0, 0) != P(0, 1) && P(0, 0) != P(1, 0))
			{
				corners[0] = kind;
			}
			if (P(1, 1) != P(1, 0) && P(1, 1) != P(0, 1))
			{
				corners[3] = kind;
			}
		}
		else if (!(falling >= rising))
		{
			const int kind = threshold * falling >= rising ? Normal : Dominant;
			if (P(1, 0) != P(0, 0) && P(1, 0) != P(1, 1))
			{
				corners[2] = kind;
			}
			if (P(0, 1) != P(0, 0) && P(0, 1) != P(1, 1))
			{
				corners[1] = kind;
			}
		}
		return corners;
	}

	uint32_t Mix(uint32_t back, uint32_t front, unsigned m, unsigned n) const
	{
		if (format == XbrzFormat::Opaque)
		{
			uint32_t result = back & 0xFF000000u; // the mix keeps the cell's alpha
			for (int shift = 0; shift < 24; shift += 8)
			{
				result |= ((unsigned(Channel(front, shift)) * m + unsigned(Channel(back, shift)) * (n - m)) / n) << shift;
			}
			return result;
		}
		const unsigned wk = unsigned(Channel(front, 24)) * m;
		const unsigned wv = unsigned(Channel(back, 24)) * (n - m);
		const unsigned sum = wk + wv;
		if (sum == 0)
		{
			return 0;
		}
		uint32_t result = (sum / n) << 24;
		for (int shift = 0; shift < 24; shift += 8)
		{
			result |= ((unsigned(Channel(front, shift)) * wk + unsigned(Channel(back, shift)) * wv) / sum) << shift;
		}
		return result;
	}

	void Step(Kind kind, int factor, int rotation, uint32_t colour, uint32_t* block, size_t rowLength) const
	{
		const std::string list = XbrzCellLists[kind][factor - 2];
		const int last = factor - 1;
		for (size_t at = 0; at < list.size();)
		{
			const int i = list[at] - '0';
			const int j = list[at + 1] - '0';
			int r = i;
			int c = j;
			switch (rotation)
			{
			case 90: r = last - j; c = i; break;
			case 180: r = last - i; c = last - j; break;
			case 270: r = j; c = last - i; break;
			}
			uint32_t& cell = block[size_t(r) * rowLength + size_t(c)];
			const size_t end = std::min(list.find(' ', at), list.size());
			const std::string weight = list.substr(at + 3, end - at - 3);
			if (weight == "=")
			{
				cell = colour;
			}
			else
			{
				const size_t slash = weight.find('/');
				cell = Mix(cell, colour, unsigned(std::stoul(weight.substr(0, slash))), unsigned(std::stoul(weight.substr(slash + 1))));
			}
			at = end + 1;
		}
	}

	void BlendCorner(int x, int y, uint8_t info, int rotation, int factor, uint32_t* block, size_t rowLength) const
	{
		auto Q = [&](int r, int c) {
			switch (rotation)
			{
			case 90: return At(x + r, y - c);
			case 180: return At(x - c, y - r);
			case 270: return At(x - r, y + c);
			}
			return At(x + c, y + r);
		};
		const int turn = rotation / 45; // bits
		const uint8_t view = uint8_t(turn == 0 ? info : (info << turn | info >> (8 - turn)));
		const int corner = view >> 4 & 3;
		if (corner == None)
		{
			return;
		}
		bool line;
		if (corner == Dominant)
		{
			line = true;
		}
		else if ((view >> 2 & 3) != None && !Match(Q(0, 0), Q(1, -1)))
		{
			line = false;
		}
		else if ((view >> 6 & 3) != None && !Match(Q(0, 0), Q(-1, 1)))
		{
			line = false;
		}
		else if (!Match(Q(0, 0), Q(1, 1)) && Match(Q(1, -1), Q(1, 0)) && Match(Q(1, 0), Q(1, 1)) &&
			Match(Q(1, 1), Q(0, 1)) && Match(Q(0, 1), Q(-1, 1)))
		{
			line = false;
		}
		else
		{
			line = true;
		}
		const uint32_t colour = Distance(Q(0, 0), Q(0, 1)) <= Distance(Q(0, 0), Q(1, 0)) ? Q(0, 1) : Q(1, 0);
		if (!line)
		{
			Step(Corner, factor, rotation, colour, block, rowLength);
			return;
		}
		const double s = settings.steepDirectionThreshold;
		const double d1 = Distance(Q(0, 1), Q(1, -1));
		const double d2 = Distance(Q(1, 0), Q(-1, 1));
		const bool shallow = s * d1 <= d2 && Q(0, 0) != Q(1, -1) && Q(0, -1) != Q(1, -1);
		const bool steep = s * d2 <= d1 && Q(0, 0) != Q(-1, 1) && Q(-1, 0) != Q(-1, 1);
		const Kind kind = shallow && steep ? SteepAndShallowLine : shallow ? ShallowLine : steep ? SteepLine : DiagonalLine;
		Step(kind, factor, rotation, colour, block, rowLength);
	}
};

} // namespace

XbrzResult Xbrz(int factor, const Pixels& source, int width, int height, XbrzFormat format, const XbrzSettings& settings)
{
	const Model model{source, width, height, format, settings};
	// Corner points (x, y) for x, y from -1: index (y + 1) * (width + 1) + x + 1.
	std::vector<std::array<int, 4>> points;
	for (int y = -1; y < height; y++)
	{
		for (int x = -1; x < width; x++)
		{
			// Under Opaque the squares left of column 0 are not visited; their
			// corners count as None (the clamped square would say so anyway).
			points.push_back(format == XbrzFormat::Opaque && x < 0 ? std::array<int, 4>{} : model.Classify(x, y));
		}
	}
	auto point = [&](int x, int y) { return points[size_t(y + 1) * size_t(width + 1) + size_t(x + 1)]; };
	XbrzResult result;
	const size_t rowLength = size_t(width) * size_t(factor);
	result.target.assign(rowLength * size_t(height) * size_t(factor), 0);
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const uint8_t info = uint8_t(point(x - 1, y - 1)[3] | point(x, y - 1)[2] << 2 | point(x, y)[0] << 4 |
				point(x - 1, y)[1] << 6);
			result.blendInfo.push_back(info);
			uint32_t* block = &result.target[size_t(y) * size_t(factor) * rowLength + size_t(x) * size_t(factor)];
			for (int i = 0; i < factor; i++)
			{
				std::fill_n(block + size_t(i) * rowLength, factor, model.At(x, y));
			}
			if (info != 0)
			{
				for (const int rotation : {0, 90, 180, 270})
				{
					model.BlendCorner(x, y, info, rotation, factor, block, rowLength);
				}
			}
		}
	}
	return result;
}

} // namespace upref
