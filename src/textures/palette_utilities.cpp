#include "textures/palette_utilities.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "textures/png_file.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

int PTM_BestColor(const uint32_t* palette, int r, int g, int b, bool reverse, float exponent, int first, int end)
{
	static double table[256];
	static float tableExponent = 0.f;
	static bool tableBuilt = false;
	if (!tableBuilt || tableExponent != exponent)
	{
		for (int x = 0; x < 256; ++x)
		{
			table[x] = std::pow(x / 255.0, double(exponent));
		}
		tableExponent = exponent;
		tableBuilt = true;
	}

	int best = 0;
	double bestDistance = 0;
	bool haveCandidate = false;
	for (int i = first; i < end; ++i)
	{
		PalEntry entry(palette[i]);
		double distance = table[std::abs(r - int(entry.r))] + table[std::abs(g - int(entry.g))] +
			table[std::abs(b - int(entry.b))];
		if (!haveCandidate || distance < bestDistance || (reverse && distance <= bestDistance))
		{
			best = i;
			bestDistance = distance;
			haveCandidate = true;
			if (!reverse && distance == 0)
			{
				return i;
			}
		}
	}
	return best;
}

void DoBlending(const PalEntry* from, PalEntry* to, int count, int r, int g, int b, int amount)
{
	if (amount <= 0)
	{
		if (from != to)
		{
			std::copy(from, from + count, to);
		}
		return;
	}
	if (amount >= 256)
	{
		for (int i = 0; i < count; ++i)
		{
			to[i] = PalEntry(0, uint8_t(r), uint8_t(g), uint8_t(b));
		}
		return;
	}
	const int keep = 256 - amount;
	for (int i = 0; i < count; ++i)
	{
		PalEntry source = from[i];
		to[i].r = uint8_t((r * amount + source.r * keep) >> 8);
		to[i].g = uint8_t((g * amount + source.g * keep) >> 8);
		to[i].b = uint8_t((b * amount + source.b * keep) >> 8);
	}
}

void MakeRemap(const uint32_t* basePalette, const uint32_t* colors, uint8_t* remap, const uint8_t* usable, int count)
{
	struct WorkEntry
	{
		uint32_t Color;
		bool Foreign;
		int Index;
	};
	std::vector<WorkEntry> work;
	work.reserve(size_t(255 + count));
	for (int i = 1; i < 256; ++i)
	{
		work.push_back({basePalette[i] & 0xFFFFFF, false, i});
	}
	for (int i = 0; i < count; ++i)
	{
		remap[i] = 0;
		if (usable == nullptr || usable[i] != 0)
		{
			work.push_back({colors[i] & 0xFFFFFF, true, i});
		}
	}
	// Equal colours put the foreign entry first, so that it meets its exact
	// twin in the game palette right after it.
	std::sort(work.begin(), work.end(), [](const WorkEntry& a, const WorkEntry& b) {
		if (a.Color != b.Color) return a.Color < b.Color;
		return a.Foreign && !b.Foreign;
	});
	std::vector<bool> matched(size_t(count), false);
	for (size_t i = 0; i + 1 < work.size(); ++i)
	{
		if (work[i].Foreign && !work[i + 1].Foreign && work[i].Color == work[i + 1].Color)
		{
			remap[work[i].Index] = uint8_t(work[i + 1].Index);
			matched[size_t(work[i].Index)] = true;
			++i;
		}
	}
	PalEntry base[256];
	for (int i = 0; i < 256; ++i) base[i] = PalEntry(basePalette[i]);
	for (const WorkEntry& entry : work)
	{
		if (entry.Foreign && !matched[size_t(entry.Index)])
		{
			PalEntry color(entry.Color);
			remap[entry.Index] = uint8_t(BestColor(base, color.r, color.g, color.b, 1, 255));
		}
	}
}

void MakeGoodRemap(uint32_t* palette, uint8_t* remap, const uint8_t* lastColormap)
{
	for (int i = 0; i < 256; ++i)
	{
		remap[i] = uint8_t(i);
	}
	auto sameLight = [&](int a, int b) { return lastColormap == nullptr || lastColormap[a] == lastColormap[b]; };
	for (int i = 1; i < 256; ++i)
	{
		if (palette[i] == palette[0] && sameLight(0, i))
		{
			remap[0] = uint8_t(i);
			return;
		}
	}

	// No twin of entry 0: merge two equal colours and give the freed index
	// entry 0's colour, so that index 0 can become transparent.
	std::vector<std::pair<uint32_t, int>> sorted(256);
	for (int i = 0; i < 256; ++i)
	{
		sorted[size_t(i)] = {palette[i] & 0xFFFFFF, i};
	}
	std::sort(sorted.begin(), sorted.end());
	for (int i = 254; i >= 0; --i)
	{
		const auto& low = sorted[size_t(i)];
		const auto& high = sorted[size_t(i) + 1];
		if (low.first == high.first && sameLight(low.second, high.second))
		{
			int a = std::min(low.second, high.second);
			int b = std::max(low.second, high.second);
			remap[0] = uint8_t(a);
			remap[a] = uint8_t(b);
			palette[a] = palette[0];
			return;
		}
	}
}

PalEntry averageColor(const uint32_t* data, int size, int maxout)
{
	if (size <= 0)
	{
		return PalEntry(0, 255, 255, 255);
	}
	uint64_t r = 0, g = 0, b = 0;
	for (int i = 0; i < size; ++i)
	{
		PalEntry pixel(data[i]);
		r += pixel.r;
		g += pixel.g;
		b += pixel.b;
	}
	r /= uint64_t(size);
	g /= uint64_t(size);
	b /= uint64_t(size);
	uint64_t brightest = std::max({r, g, b});
	if (maxout != 0 && brightest != 0)
	{
		r = r * uint64_t(maxout) / brightest;
		g = g * uint64_t(maxout) / brightest;
		b = b * uint64_t(maxout) / brightest;
	}
	return PalEntry(255, uint8_t(r), uint8_t(g), uint8_t(b));
}

int ReadPalette(int lumpnum, uint8_t* buffer)
{
	if (lumpnum < 0)
	{
		return 0;
	}
	FileSys::FileData lump = fileSystem.ReadFile(lumpnum);
	const uint8_t* data = lump.bytes();
	const size_t size = size_t(lump.size());
	memset(buffer, 0, 768);

	FileSys::FileReader reader;
	reader.OpenMemory(data, int64_t(size));
	if (PNGHandle* png = M_VerifyPNG(reader))
	{
		// The directory proved every chunk lies inside the lump.
		png->File.Seek(33, SEEK_SET);
		for (;;)
		{
			uint8_t head[8];
			if (png->File.Read(head, 8) != 8)
			{
				break;
			}
			const uint32_t length =
				(uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
			if (memcmp(head + 4, "IDAT", 4) == 0 || memcmp(head + 4, "IEND", 4) == 0)
			{
				break;
			}
			if (memcmp(head + 4, "PLTE", 4) == 0)
			{
				const int64_t bytes = png->File.Read(buffer, std::min<uint32_t>(length, 768));
				M_FreePNG(png);
				return int(bytes / 3);
			}
			png->File.Seek(int64_t(length) + 4, SEEK_CUR);
		}
		M_FreePNG(png);
		I_Error("%s contains no palette", fileSystem.GetFileFullName(lumpnum));
	}

	if (size >= 8 && memcmp(data, "JASC-PAL", 8) == 0)
	{
		FScanner sc;
		sc.OpenMem(fileSystem.GetFileFullName(lumpnum), reinterpret_cast<const char*>(data), int(size));
		sc.MustGetString();
		sc.MustGetNumber();
		sc.MustGetNumber();
		const int colors = std::min(256, std::max(0, int(sc.Number)));
		for (int i = 0; i < colors * 3; ++i)
		{
			sc.MustGetNumber();
			if (sc.Number < 0 || sc.Number > 255)
			{
				sc.ScriptError("Color %d value out of range.", int(sc.Number));
			}
			buffer[i] = uint8_t(sc.Number);
		}
		return colors;
	}

	// An empty lump has no bytes to copy from (and no address).
	if (size > 0) memcpy(buffer, data, std::min<size_t>(size, 768));
	return 256;
}
