#include "textures/upscalers/distance_table.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace xbrz
{

namespace
{

// Held while the table is built or released: threads that need the table
// meanwhile wait here, then read it.
std::mutex distanceTableGuard;
std::atomic<int> distanceTableBuilds{0};
bool distanceTableReleaseRegistered = false;

} // namespace

const float* DistanceTable::BuildOnce()
{
	std::lock_guard lock(distanceTableGuard);
	if (const float* table = entries.load(std::memory_order_acquire))
	{
		return table;
	}
	const float* table = buildDistanceTable();
	if (!distanceTableReleaseRegistered)
	{
		// Without the registration the table is left to the process's end,
		// which frees it as well.
		distanceTableReleaseRegistered = std::atexit(&DistanceTable::Release) == 0;
	}
	distanceTableBuilds.fetch_add(1, std::memory_order_relaxed);
	entries.store(table, std::memory_order_release);
	return table;
}

void DistanceTable::Require()
{
	if (entries.load(std::memory_order_acquire) == nullptr)
	{
		BuildOnce();
	}
}

void DistanceTable::Release()
{
	std::lock_guard lock(distanceTableGuard);
	delete[] entries.exchange(nullptr, std::memory_order_acq_rel);
}

int DistanceTable::BuildCount()
{
	return distanceTableBuilds.load(std::memory_order_relaxed);
}

const float* buildDistanceTable()
{
	std::unique_ptr<float[]> table(new float[DistanceTable::EntryCount]);
	fillDistanceTable(table.get());
	return table.release();
}

void fillDistanceTable(float* table)
{
	// Index bytes 0-127 are the differences 0 to 254, bytes 128-255 the
	// differences -256 to -2.
	const auto difference = [](int indexByte) { return double(2 * int(int8_t(indexByte))); };
	for (int redByte = 0; redByte < 256; redByte++)
	{
		const double r = difference(redByte);
		for (int greenByte = 0; greenByte < 256; greenByte++)
		{
			const double g = difference(greenByte);
			float* entry = table + (size_t(redByte) << 16 | size_t(greenByte) << 8);
			for (int blueByte = 0; blueByte < 256; blueByte++)
			{
				const double b = difference(blueByte);
				const double y = LumaRedWeight * r + LumaGreenWeight * g + LumaBlueWeight * b;
				const double cb = (b - y) * ChromaBlueScale;
				const double cr = (r - y) * ChromaRedScale;
				entry[blueByte] = float(std::sqrt(y * y + cb * cb + cr * cr));
			}
		}
	}
}

} // namespace xbrz
