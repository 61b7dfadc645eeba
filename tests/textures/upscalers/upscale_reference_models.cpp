// The reference models of upscale_reference_models.h. Their tables are the
// rule tables as printed, cell by cell; nothing here is shared with the
// scalers under test, which resolve the same rules at compile time.

#include "upscale_reference_models.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace upref
{
namespace
{

constexpr char Hq3xCornerCodes[] =
	"BBADBBADAELFAEKJ"
	"BBAMBBAMAEFFAEAF"
	"BBADBBADAEKJAEGH"
	"BBAMBBAMAEGFAEAH"
	"BBADBBADANFFANGF"
	"BBADBBADAEGFAEGF"
	"BBADBBADANAFANAH"
	"BBADBBAMAEGFANAH"
	"BBADBBADAELFAEKJ"
	"BBADBBADAEGFAEGF"
	"BBADBBADAEKJAEGH"
	"BBADBBADAEGJAEAH"
	"BBADBBADAEGFAEGJ"
	"BBADBBADAEGFAEAF"
	"BBADBBADAEGFAEAH"
	"BBADBBADAEAFAEAH"
	;
constexpr char Hq3xEdgeCodes[] =
	"aabbaabbaaccaaee"
	"aadfaadfaabcaadb"
	"aabbaabbaaggaabb"
	"aadfaadfaabcaadb"
	"aabbaabbaaccaabc"
	"aadbaaddaabcaadb"
	"aabbaabbaabcaabb"
	"aabbaadfaabcaadc"
	"aabbaabbaaccaaee"
	"aahbaahbaabcaadb"
	"aabbaabbaaggaabb"
	"aahbaahbaabgaahb"
	"aabbaabbaabcaabe"
	"aabbaadbaabcaadd"
	"aabbaabbaabcaabb"
	"aabbaadbaabcaadb"
	;

// Table B1: rows (P3, P7) SS, SD, DS, DD; columns (P6, P8) SS, SD, DS, DD.
constexpr const char* Hq2xTableB1[4][4] = {
	{"2_1_1", "2_1_1", "2_1_1", "2_1_1"},
	{"2_3_3", "2_1_1", "P9 S: 2_1_1; P9 D: 2_3_3", "2_1_1"},
	{"2_3_3", "P9 S: 2_1_1; P9 D: 2_3_3", "2_1_1", "2_1_1"},
	{"14_1_1", "14_1_1", "14_1_1", "14_1_1"},
};
// Table B2: rows (P3, P7) SS, SD, DS, DD; columns (P6, P8) SS, SD, DS, DD.
constexpr const char* Hq2xTableB2[4][4] = {
	{"a / 2_1_1", "P9 S: c / 2_1_1; P9 D: a / 6_1_1", "P9 S: c / 2_1_1; P9 D: a / 6_1_1", "a / 6_1_1"},
	{"a / 2_3_3", "P9 S: a; P9 D: a / 6_1_1", "a / 6_1_1", "P9 S: a / 6_1_1; P9 D: a"},
	{"a / 2_3_3", "a / 6_1_1", "P9 S: a; P9 D: a / 6_1_1", "P9 S: a / 6_1_1; P9 D: a"},
	{"a / 6_1_1", "a", "a", "a"},
};
// Grid G1: rows (P3, P7) SS, SD, DS, DD; columns (P6, P8) SS, SD, DS, DD.
constexpr const char* Hq4xGridG1[4][4] = {
	{"K8", "K9 / K10", "K9 / K10", "K10"},
	{"K11", "K12 / K10", "K10", "K10 / K12"},
	{"K13", "K10", "K12 / K10", "K10 / K12"},
	{"K10", "K12", "K12", "K12"},
};
// Grid G2: rows (P3, P7) SS, SD, DS, DD; columns (P6, P8) SS, SD, DS, DD.
constexpr const char* Hq4xGridG2[4][4] = {
	{"K9", "K9", "K9", "K9"},
	{"K14", "K9", "K9 / K14", "K9"},
	{"K15", "K9 / K15", "K9", "K9"},
	{"K16", "K16", "K16", "K16"},
};

struct Hq4xClassRow { int number; const char* pair; const char* otherwise; const char* outputs[4]; };
constexpr Hq4xClassRow Hq4xClasses[] = {
	{1, "", "", {"2_1_1(5,2,4)", "5_2_1(5,2,4)", "5_2_1(5,4,2)", "6_1_1(5,2,4)"}},
	{2, "", "", {"5_3(5,1)", "5_2_1(5,2,1)", "3_1(5,1)", "7_1(5,1)"}},
	{3, "", "", {"5_3(5,2)", "5_3(5,2)", "7_1(5,2)", "7_1(5,2)"}},
	{5, "", "", {"5_3(5,1)", "3_1(5,1)", "5_2_1(5,4,1)", "7_1(5,1)"}},
	{6, "", "", {"5_3(5,4)", "7_1(5,4)", "5_3(5,4)", "7_1(5,4)"}},
	{12, "", "", {"5_3(5,1)", "3_1(5,1)", "3_1(5,1)", "7_1(5,1)"}},
	{4, "4,8", "K3", {"3_1(5,4)", "5_3(5,2)", "3_1(4,5)", "7_1(5,2)"}},
	{7, "2,6", "K6", {"3_1(5,2)", "3_1(2,5)", "5_3(5,4)", "7_1(5,4)"}},
	{8, "2,4", "K12", {"1_1(2,4)", "1_1(2,5)", "1_1(4,5)", "P5"}},
	{9, "2,4", "all P5", {"1_1(2,4)", "1_1(2,5)", "1_1(4,5)", "P5"}},
	{10, "2,4", "K12", {"2_1_1(5,2,4)", "3_1(5,2)", "3_1(5,4)", "P5"}},
	{11, "2,4", "K12", {"1_1(2,4)", "2_1_1(2,4,5)", "5_3(4,2)", "6_1_1(5,2,4)"}},
	{13, "2,4", "K12", {"1_1(2,4)", "5_3(2,4)", "2_1_1(4,2,5)", "6_1_1(5,2,4)"}},
	{14, "2,4", "all P5", {"1_1(2,4)", "2_1_1(2,4,5)", "5_3(4,2)", "6_1_1(5,2,4)"}},
	{15, "2,4", "all P5", {"1_1(2,4)", "5_3(2,4)", "2_1_1(4,2,5)", "6_1_1(5,2,4)"}},
	{16, "2,4", "all P5", {"2_1_1(5,2,4)", "P5", "P5", "P5"}},
};

// hq3x rule codes: with a pair, the output is `ifDiffers` when the pair
// differs and `otherwise` when it is similar; without, always `otherwise`.
struct Hq3xRule
{
	char code;
	const char* pair;
	const char* ifDiffers;
	const char* otherwise;
};
constexpr Hq3xRule Hq3xRules[] = {
	{'A', "", "", "3_1(5,1)"},
	{'B', "", "", "2_1_1(5,2,4)"},
	{'D', "", "", "3_1(5,4)"},
	{'E', "", "", "3_1(5,2)"},
	{'F', "2,4", "P5", "2_7_7(5,2,4)"},
	{'G', "2,4", "3_1(5,1)", "2_1_1(5,2,4)"},
	{'H', "2,4", "P5", "2_1_1(5,2,4)"},
	{'J', "2,4", "P5", "1_1(2,4)"},
	{'K', "2,4", "3_1(5,1)", "1_1(2,4)"},
	{'L', "2,4", "3_1(5,1)", "2_7_7(5,2,4)"},
	{'M', "2,6", "3_1(5,4)", "2_1_1(5,2,4)"},
	{'N', "8,4", "3_1(5,2)", "2_1_1(5,2,4)"},
	{'a', "", "", "3_1(5,2)"},
	{'b', "", "", "P5"},
	{'c', "2,4", "P5", "7_1(5,2)"},
	{'d', "2,6", "P5", "7_1(5,2)"},
	{'e', "2,4", "P5", "3_1(2,5)"},
	{'f', "2,6", "P5", "3_1(2,5)"},
	{'g', "2,4", "P5", "3_1(5,2)"},
	{'h', "2,6", "P5", "3_1(5,2)"},
};

// Relabellings Qk = P m(k), m(0) unused.
using Relabelling = int[10];
constexpr Relabelling Identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr Relabelling LeftRight = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
constexpr Relabelling TopBottom = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};
constexpr Relabelling BothWays = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
constexpr Relabelling Transposed = {0, 1, 4, 7, 2, 5, 8, 3, 6, 9};
constexpr Relabelling TurnedRight = {0, 3, 6, 9, 2, 5, 8, 1, 4, 7};

struct Window
{
	uint32_t p[10];
	int at[10]; // the real window's position each entry came from
	bool differs[10]; // from the centre, found once on the real window
};

Window WindowAt(const Pixels& source, int width, int height, int x, int y)
{
	Window window{};
	for (int k = 1; k <= 9; k++)
	{
		const int column = std::clamp(x + (k - 1) % 3 - 1, 0, width - 1);
		const int row = std::clamp(y + (k - 1) / 3 - 1, 0, height - 1);
		window.p[k] = source.at(size_t(row) * size_t(width) + size_t(column));
		window.at[k] = k;
	}
	for (int k = 1; k <= 9; k++)
	{
		window.differs[k] = k != 5 && window.p[k] != window.p[5] && Differs(window.p[k], window.p[5]);
	}
	return window;
}

Window Relabel(const Window& window, const Relabelling& m)
{
	Window relabelled{};
	for (int k = 1; k <= 9; k++)
	{
		relabelled.p[k] = window.p[m[k]];
		relabelled.at[k] = window.at[m[k]];
		relabelled.differs[k] = window.differs[m[k]];
	}
	return relabelled;
}

unsigned PatternOf(const Window& window)
{
	unsigned pattern = 0;
	int bit = 0;
	for (int k = 1; k <= 9; k++)
	{
		if (k == 5)
		{
			continue;
		}
		pattern |= unsigned(window.differs[k]) << bit++;
	}
	return pattern;
}

// One output pixel's evaluation on a (relabelled) window; pair tests are
// noted in the real window's positions.
struct Evaluation
{
	const Window& w;
	HqxProbe& probe;

	// A relabelled window's pattern bit k is the real window's bit m(k).
	bool d(int k) const { return w.differs[k]; }

	bool Pair(int i, int j)
	{
		const bool differs = Differs(w.p[i], w.p[j]);
		const int a = std::min(w.at[i], w.at[j]);
		const int b = std::max(w.at[i], w.at[j]);
		int index = -1;
		if (a == 2 && b == 4) index = 0;
		if (a == 2 && b == 6) index = 1;
		if (a == 4 && b == 8) index = 2;
		if (a == 6 && b == 8) index = 3;
		if (index < 0)
		{
			throw std::logic_error("a rule tested a pair that is not two side neighbours");
		}
		probe.consulted |= 1u << index;
		probe.outcomes |= unsigned(differs) << index;
		return differs;
	}

	bool Pair(std::string_view pair)
	{
		return Pair(pair[0] - '0', pair[2] - '0');
	}

	// "P5", or "w_w(_w)(p,p(,p))" in window positions.
	uint32_t Apply(std::string_view text) const
	{
		if (text == "P5")
		{
			return w.p[5];
		}
		int weights[3] = {};
		uint32_t colours[3] = {};
		int count = 0;
		size_t at = 0;
		while (text[at] != '(')
		{
			int weight = 0;
			while (text[at] >= '0' && text[at] <= '9')
			{
				weight = weight * 10 + (text[at++] - '0');
			}
			weights[count++] = weight;
			if (text[at] == '_')
			{
				at++;
			}
		}
		for (int i = 0; i < count; i++)
		{
			colours[i] = w.p[text[at + 1 + 2 * size_t(i)] - '0'];
		}
		return WeightedMean(weights, colours, count);
	}
};

// "P9 S: x; P9 D: y" picks by P9; anything else applies either way.
std::string ByP9(std::string_view cell, bool p9Differs)
{
	constexpr std::string_view First = "P9 S: ";
	constexpr std::string_view Second = "; P9 D: ";
	if (cell.substr(0, First.size()) != First)
	{
		return std::string(cell);
	}
	const size_t split = cell.find(Second);
	return std::string(p9Differs ? cell.substr(split + Second.size()) : cell.substr(First.size(), split - First.size()));
}

uint32_t Hq2xCorner(Evaluation& e)
{
	if (!(e.d(2) && e.d(4)))
	{
		if (!e.d(2) && !e.d(4))
		{
			return e.Apply("2_1_1(5,2,4)");
		}
		if (e.d(2))
		{
			if (!e.d(1))
			{
				return e.Apply("2_1_1(5,1,4)");
			}
			if (e.d(6) && !e.d(9) && (!e.d(8) || (e.d(3) && e.d(7))))
			{
				return e.Apply(e.Pair(2, 6) ? "3_1(5,4)" : "5_2_1(5,2,4)");
			}
			return e.Apply("3_1(5,4)");
		}
		if (!e.d(1))
		{
			return e.Apply("2_1_1(5,1,2)");
		}
		if (e.d(8) && !e.d(9) && (!e.d(6) || (e.d(3) && e.d(7))))
		{
			return e.Apply(e.Pair(4, 8) ? "3_1(5,2)" : "5_2_1(5,4,2)");
		}
		return e.Apply("3_1(5,2)");
	}
	const int row = e.d(3) * 2 + e.d(7);
	const int column = e.d(6) * 2 + e.d(8);
	if (e.d(1))
	{
		const std::string kernel = ByP9(Hq2xTableB1[row][column], e.d(9));
		return e.Pair(2, 4) ? e.Apply("P5") : e.Apply(kernel + "(5,2,4)");
	}
	std::string entry = ByP9(Hq2xTableB2[row][column], e.d(9));
	const size_t slash = entry.find(" / ");
	if (slash != std::string::npos)
	{
		entry = e.Pair(2, 4) ? entry.substr(0, slash) : entry.substr(slash + 3);
	}
	if (entry == "a")
	{
		return e.Apply("3_1(5,1)");
	}
	if (entry == "c")
	{
		return e.Apply("P5");
	}
	return e.Apply(entry + "(5,2,4)");
}

uint32_t Hq3xOutput(Evaluation& e, const char* codes)
{
	const char code = codes[PatternOf(e.w)];
	for (const Hq3xRule& rule : Hq3xRules)
	{
		if (rule.code == code)
		{
			if (*rule.pair != 0 && e.Pair(rule.pair))
			{
				return e.Apply(rule.ifDiffers);
			}
			return e.Apply(rule.otherwise);
		}
	}
	throw std::logic_error("unknown hq3x rule code");
}

int Hq4xClass(const Evaluation& e)
{
	const bool d2 = e.d(2);
	const bool d4 = e.d(4);
	if (!d2 && !d4)
	{
		return 1;
	}
	if (!d2)
	{
		if (!e.d(1))
		{
			return 2;
		}
		return e.d(8) && !e.d(9) && (!e.d(6) || (e.d(3) && e.d(7))) ? 4 : 3;
	}
	if (!d4)
	{
		if (!e.d(1))
		{
			return 5;
		}
		return e.d(6) && !e.d(9) && (!e.d(8) || (e.d(3) && e.d(7))) ? 7 : 6;
	}
	const auto& grid = e.d(1) ? Hq4xGridG2 : Hq4xGridG1;
	std::string_view cell = grid[e.d(3) * 2 + e.d(7)][e.d(6) * 2 + e.d(8)];
	const size_t slash = cell.find(" / ");
	if (slash != std::string_view::npos)
	{
		cell = e.d(9) ? cell.substr(slash + 3) : cell.substr(0, slash);
	}
	return std::stoi(std::string(cell.substr(1)));
}

void Hq4xQuadrant(Evaluation& e, int number, uint32_t (&outputs)[4])
{
	for (const Hq4xClassRow& row : Hq4xClasses)
	{
		if (row.number != number)
		{
			continue;
		}
		if (*row.pair != 0 && e.Pair(row.pair))
		{
			if (std::string_view(row.otherwise) == "all P5")
			{
				std::fill(std::begin(outputs), std::end(outputs), e.w.p[5]);
				return;
			}
			Hq4xQuadrant(e, std::stoi(row.otherwise + 1), outputs);
			return;
		}
		for (int i = 0; i < 4; i++)
		{
			outputs[i] = e.Apply(row.outputs[i]);
		}
		return;
	}
	throw std::logic_error("unknown hq4x class");
}

struct Placement
{
	int row;
	int column;
	const Relabelling* m;
	bool edge; // hq3x: the edge table instead of the corner table
};

} // namespace

namespace
{
Yuv ComputedYuv(uint32_t colour)
{
	const double r = double(colour >> 16 & 0xFF);
	const double g = double(colour >> 8 & 0xFF);
	const double b = double(colour & 0xFF);
	const double y = std::fma(g, 0.587, std::fma(b, 0.114, r * 0.299));
	const double u = std::fma(g, -0.331, std::fma(b, 0.5, r * -0.169));
	const double v = std::fma(g, -0.419, std::fma(r, 0.5, b * -0.081));
	return Yuv{int(std::trunc(y)), int(std::trunc(u)) + 128, int(std::trunc(v)) + 128};
}
} // namespace

// The fused chains go through the library's fma, which is slow without the
// instruction; the model remembers recent colours in a small direct-mapped
// cache instead of holding a table of every colour.
Yuv YuvOf(uint32_t colour)
{
	struct Slot
	{
		uint32_t rgb = 0xFFFFFFFF;
		Yuv yuv{};
	};
	thread_local std::vector<Slot> cache(1 << 16);
	const uint32_t rgb = colour & 0xFFFFFF;
	Slot& slot = cache[(rgb ^ rgb >> 8) & 0xFFFF];
	if (slot.rgb != rgb)
	{
		slot = Slot{rgb, ComputedYuv(rgb)};
	}
	return slot.yuv;
}

bool Differs(uint32_t a, uint32_t b)
{
	const Yuv first = YuvOf(a);
	const Yuv second = YuvOf(b);
	return std::abs(first.y - second.y) > 48 || std::abs(first.u - second.u) > 7 || std::abs(first.v - second.v) > 6;
}

uint32_t WeightedMean(const int* weights, const uint32_t* colours, int count)
{
	int whole = 0;
	for (int i = 0; i < count; i++)
	{
		whole += weights[i];
	}
	uint32_t result = 0;
	for (int shift = 0; shift < 32; shift += 8)
	{
		int sum = 0;
		for (int i = 0; i < count; i++)
		{
			sum += weights[i] * int(colours[i] >> shift & 0xFF);
		}
		result |= uint32_t(sum / whole) << shift;
	}
	return result;
}

Pixels Replicate(const Pixels& source, int width, int height, int factor)
{
	const int outWidth = width * factor;
	Pixels output(size_t(outWidth) * size_t(height) * size_t(factor));
	for (size_t i = 0; i < output.size(); i++)
	{
		const int x = int(i % size_t(outWidth)) / factor;
		const int y = int(i / size_t(outWidth)) / factor;
		output[i] = source.at(size_t(y) * size_t(width) + size_t(x));
	}
	return output;
}

Pixels Scale2x(const Pixels& source, int width, int height)
{
	Pixels output(size_t(width) * size_t(height) * 4);
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const Window window = WindowAt(source, width, height, x, y);
			const uint32_t* p = window.p;
			uint32_t block[2][2] = {{p[5], p[5]}, {p[5], p[5]}};
			if (!(p[4] == p[6] || p[2] == p[8]))
			{
				block[0][0] = p[2] == p[4] ? p[2] : p[5];
				block[0][1] = p[2] == p[6] ? p[2] : p[5];
				block[1][0] = p[4] == p[8] ? p[8] : p[5];
				block[1][1] = p[6] == p[8] ? p[8] : p[5];
			}
			for (int r = 0; r < 2; r++)
			{
				for (int c = 0; c < 2; c++)
				{
					output[size_t(2 * y + r) * size_t(2 * width) + size_t(2 * x + c)] = block[r][c];
				}
			}
		}
	}
	return output;
}

Pixels Scale3x(const Pixels& source, int width, int height)
{
	Pixels output(size_t(width) * size_t(height) * 9);
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const Window window = WindowAt(source, width, height, x, y);
			const uint32_t* p = window.p;
			uint32_t block[3][3];
			std::fill(&block[0][0], &block[0][0] + 9, p[5]);
			if (!(p[4] == p[6] || p[2] == p[8]))
			{
				block[0][0] = p[4] == p[2] ? p[2] : p[5];
				block[0][1] = (p[4] == p[2] && p[5] != p[3]) || (p[2] == p[6] && p[5] != p[1]) ? p[2] : p[5];
				block[0][2] = p[2] == p[6] ? p[2] : p[5];
				block[1][0] = (p[4] == p[2] && p[5] != p[7]) || (p[4] == p[8] && p[5] != p[1]) ? p[4] : p[5];
				block[1][2] = (p[2] == p[6] && p[5] != p[9]) || (p[8] == p[6] && p[5] != p[3]) ? p[6] : p[5];
				block[2][0] = p[4] == p[8] ? p[8] : p[5];
				block[2][1] = (p[4] == p[8] && p[5] != p[9]) || (p[8] == p[6] && p[5] != p[7]) ? p[8] : p[5];
				block[2][2] = p[8] == p[6] ? p[8] : p[5];
			}
			for (int r = 0; r < 3; r++)
			{
				for (int c = 0; c < 3; c++)
				{
					output[size_t(3 * y + r) * size_t(3 * width) + size_t(3 * x + c)] = block[r][c];
				}
			}
		}
	}
	return output;
}

Pixels Scale4x(const Pixels& source, int width, int height)
{
	return Scale2x(Scale2x(source, width, height), 2 * width, 2 * height);
}

Pixels Hqx(int factor, const Pixels& source, int width, int height, std::vector<HqxProbe>* probes)
{
	const size_t outWidth = size_t(width) * size_t(factor);
	Pixels output(outWidth * size_t(height) * size_t(factor));
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const Window window = WindowAt(source, width, height, x, y);
			HqxProbe probe;
			probe.pattern = PatternOf(window);
			auto put = [&](int r, int c, uint32_t colour) {
				output[(size_t(factor) * size_t(y) + size_t(r)) * outWidth + size_t(factor) * size_t(x) + size_t(c)] = colour;
			};
			if (factor == 2)
			{
				const Placement places[] = {{0, 0, &Identity, false}, {0, 1, &LeftRight, false},
					{1, 0, &TopBottom, false}, {1, 1, &BothWays, false}};
				for (const Placement& place : places)
				{
					const Window q = Relabel(window, *place.m);
					Evaluation e{q, probe};
					put(place.row, place.column, Hq2xCorner(e));
				}
			}
			else if (factor == 3)
			{
				const Placement places[] = {{0, 0, &Identity, false}, {0, 2, &LeftRight, false},
					{2, 0, &TopBottom, false}, {2, 2, &BothWays, false}, {0, 1, &Identity, true},
					{1, 0, &Transposed, true}, {1, 2, &TurnedRight, true}, {2, 1, &TopBottom, true}};
				for (const Placement& place : places)
				{
					const Window q = Relabel(window, *place.m);
					Evaluation e{q, probe};
					put(place.row, place.column, Hq3xOutput(e, place.edge ? Hq3xEdgeCodes : Hq3xCornerCodes));
				}
				put(1, 1, window.p[5]);
			}
			else if (factor == 4)
			{
				const Placement quadrants[] = {{0, 0, &Identity, false}, {0, 3, &LeftRight, false},
					{3, 0, &TopBottom, false}, {3, 3, &BothWays, false}};
				for (const Placement& quadrant : quadrants)
				{
					const Window q = Relabel(window, *quadrant.m);
					Evaluation e{q, probe};
					uint32_t outputs[4];
					Hq4xQuadrant(e, Hq4xClass(e), outputs);
					for (int i = 0; i < 4; i++)
					{
						const int r = i / 2;
						const int c = i % 2;
						put(quadrant.row == 0 ? r : 3 - r, quadrant.column == 0 ? c : 3 - c, outputs[i]);
					}
				}
			}
			else
			{
				throw std::invalid_argument("hqNx factors are 2, 3 and 4");
			}
			if (probes != nullptr)
			{
				probes->push_back(probe);
			}
		}
	}
	return output;
}

} // namespace upref
