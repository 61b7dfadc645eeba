#pragma once
// The buffered colour distance of the xBRZ scaler. Instead of a square root
// per pair of colours, one process-wide table of 2^24 single-precision
// floats (64 MiB) holds the YCbCr distance of every triple of channel
// differences, each halved to fit a signed byte. A lookup then costs three
// subtractions, three halvings, a packing and one memory read; the price is
// a coarser distance at a luminance weight fixed at 1.
//
// The table is built on the first lookup in the process, from any thread,
// under a one-time guard: threads that arrive during the build wait for it.
// Once built it is only read, until process exit.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace xbrz
{

// The luma coefficients of the distance (those of ITU-R BT.2020). The
// green weight is what remains of 1, in double: 0.6779999999999999.
constexpr double LumaRedWeight = 0.2627;
constexpr double LumaBlueWeight = 0.0593;
constexpr double LumaGreenWeight = 1 - LumaBlueWeight - LumaRedWeight;
static_assert(LumaGreenWeight == 0.6779999999999999);
// Cb and Cr are the blue and red differences from luma scaled to ±0.5.
constexpr double ChromaBlueScale = 0.5 / (1 - LumaBlueWeight);
constexpr double ChromaRedScale = 0.5 / (1 - LumaRedWeight);

class DistanceTable
{
public:
	static constexpr size_t EntryCount = size_t(1) << 24;

	// The entry at index (below EntryCount). The first call in the process
	// builds the table, as does the first call after a failed build: an
	// allocation failure propagates as std::bad_alloc and leaves nothing held.
	[[gnu::always_inline]] static float Entry(uint32_t index)
	{
		const float* table = entries.load(std::memory_order_acquire);
		if (table == nullptr) [[unlikely]]
		{
			table = BuildOnce();
		}
		return table[index];
	}

	// Builds the table now unless it exists, so that a caller can take the
	// build and its allocation failure on a thread of its choosing.
	static void Require();

	// Frees the table; registered to run at process exit after the first
	// build. Tests call it to watch a first build again, only while no
	// distance is being evaluated.
	static void Release();

	// How many times the table has been built in this process; tests count
	// builds with it.
	static int BuildCount();

private:
	static const float* BuildOnce();

	static inline std::atomic<const float*> entries{nullptr};
};

// Allocates the table and fills it; called only under the table's one-time
// guard. Runs out of memory with std::bad_alloc, holding nothing.
const float* buildDistanceTable();

// Writes the EntryCount entries in index order. Entry i holds, for the
// channel differences r, g, b twice bits 16-23, 8-15 and 0-7 of i read as
// signed bytes, the YCbCr distance √(Y² + Cb² + Cr²) computed in double and
// rounded to float.
void fillDistanceTable(float* table);

// The buffered distance of two pixels, alpha ignored: each of red, green
// and blue differs by −255 to 255, halved with rounding toward zero, and the
// three halves index the table as signed bytes (red in bits 16-23). Pairs
// that differ by at most 1 in every channel are at 0. Black against white is
// at 254.
[[gnu::always_inline]] inline double tableDistance(uint32_t p, uint32_t q)
{
	const auto halfDifference = [p, q](int shift)
	{
		const int difference = int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF);
		return uint32_t(difference / 2) & 0xFF;
	};
	return DistanceTable::Entry(halfDifference(16) << 16 | halfDifference(8) << 8 | halfDifference(0));
}

} // namespace xbrz
