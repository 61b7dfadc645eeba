#include "textures/upscalers/yuv_table.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

uint32_t* YuvTable = nullptr;

namespace
{

// Set with release ordering once YuvTable holds a complete table; read with
// acquire ordering, so a thread that sees it set sees every entry.
std::atomic<bool> yuvTableReady{false};
// Held while the table is built or released: threads that need the table
// meanwhile wait here.
std::mutex yuvTableGuard;
std::atomic<int> yuvTableBuilds{0};

[[gnu::always_inline]] inline uint32_t EntryOf(double r, double g, double b)
{
	const double y = std::fma(g, 0.587, std::fma(b, 0.114, r * 0.299));
	const double u = std::fma(g, -0.331, std::fma(b, 0.5, r * -0.169));
	const double v = std::fma(g, -0.419, std::fma(r, 0.5, b * -0.081));
	// Conversion to int truncates toward zero, negative chroma included.
	return uint32_t(int(y)) << 16 | uint32_t(int(u) + 128) << 8 | uint32_t(int(v) + 128);
}

[[gnu::always_inline]] inline void FillEntries(uint32_t* table)
{
	for (int red = 0; red < 256; red++)
	{
		for (int green = 0; green < 256; green++)
		{
			uint32_t* row = table + (size_t(red) << 16 | size_t(green) << 8);
			for (int blue = 0; blue < 256; blue++)
			{
				row[blue] = EntryOf(double(red), double(green), double(blue));
			}
		}
	}
}

#if defined(__x86_64__)
// Without the instruction every std::fma is a library call, about ten times
// slower; with it the loop also runs four entries at a time.
[[gnu::target("avx2,fma")]] void FillWithFmaInstruction(uint32_t* table)
{
	FillEntries(table);
}
#endif

} // namespace

uint32_t yuvEntry(uint32_t colour)
{
	return EntryOf(double((colour >> 16) & 0xFF), double((colour >> 8) & 0xFF), double(colour & 0xFF));
}

void fillYuvTable(uint32_t* table)
{
#if defined(__x86_64__)
	if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
	{
		FillWithFmaInstruction(table);
		return;
	}
#endif
	fillYuvTableWithLibraryFma(table);
}

void fillYuvTableWithLibraryFma(uint32_t* table)
{
	FillEntries(table);
}

uint32_t* hqxInit()
{
	std::unique_ptr<uint32_t[]> table(new uint32_t[YuvTableEntryCount]);
	fillYuvTable(table.get());
	yuvTableBuilds.fetch_add(1, std::memory_order_relaxed);
	YuvTable = table.release();
	return YuvTable;
}

void RequireYuvTable()
{
	if (yuvTableReady.load(std::memory_order_acquire))
	{
		return;
	}
	std::lock_guard lock(yuvTableGuard);
	if (yuvTableReady.load(std::memory_order_relaxed))
	{
		return;
	}
	hqxInit();
	yuvTableReady.store(true, std::memory_order_release);
}

int YuvTableBuildCount()
{
	return yuvTableBuilds.load(std::memory_order_relaxed);
}

void ReleaseYuvTable()
{
	std::lock_guard lock(yuvTableGuard);
	yuvTableReady.store(false, std::memory_order_relaxed);
	delete[] YuvTable;
	YuvTable = nullptr;
}
