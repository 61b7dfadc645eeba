#pragma once
// The colour table of the hqNx scalers (hq2x, hq3x, hq4x). Whether two
// colours differ visibly is decided in luma and chroma, with fixed
// thresholds; the table turns that into three masked subtractions per pair of
// colours. It maps every 24-bit RGB value to a packed entry: bits 16-23 Y,
// bits 8-15 U + 128, bits 0-7 V + 128, bits 24-31 zero. The alpha byte of a
// pixel plays no part, so two words that differ only in alpha never differ.
//
// The table (2^24 entries, 64 MiB) is built once per process and then only
// read: the front end asks for it with RequireYuvTable before its first hqNx
// scale, and the scalers read YuvTable without a lock.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Null until the table is built; afterwards 2^24 entries that never change.
extern uint32_t* YuvTable;

constexpr size_t YuvTableEntryCount = size_t(1) << 24;

// Allocates a new table, fills it, stores its address in YuvTable and
// returns it. It does not look for an earlier table: callers go through
// RequireYuvTable, which calls it once. A failed allocation propagates
// (std::bad_alloc) and leaves YuvTable as it was.
uint32_t* hqxInit();

// Builds the table unless it is built, under a one-time guard: of threads
// that arrive together one builds and the others wait for it, then all read
// the same table. A failed build holds nothing, and the next call tries
// again.
void RequireYuvTable();

// How many tables hqxInit has built in this process; tests count builds.
int YuvTableBuildCount();

// Frees the table, so that tests can watch a first build again; only while
// no scaler runs. The running program keeps its table until it ends.
void ReleaseYuvTable();

// Writes all 2^24 entries in index order. The luma and chroma of a colour
// are BT.601's full-range weights rounded to three decimals, each a chain of
// two fused multiply-adds in a fixed order: the single rounding is part of
// the result (three products rounded and summed give 3,751 colours a Y one
// lower). On x86-64 the fused operation is the CPU's own instruction where
// it has one; the bits are the same either way.
void fillYuvTable(uint32_t* table);

// The same entries with the library's std::fma whatever the CPU has; tests
// and benchmarks hold it against fillYuvTable.
void fillYuvTableWithLibraryFma(uint32_t* table);

// One entry of the table, as fillYuvTable computes it.
uint32_t yuvEntry(uint32_t colour);

// The threshold test on two entries: Y more than 48 apart, U more than 7 or
// V more than 6. The fields are compared where they sit in the entry.
[[gnu::always_inline]] inline bool YuvEntriesDiffer(uint32_t first, uint32_t second)
{
	return std::abs(int32_t(first & 0xFF0000) - int32_t(second & 0xFF0000)) > 0x300000 ||
		std::abs(int32_t(first & 0xFF00) - int32_t(second & 0xFF00)) > 0x700 ||
		std::abs(int32_t(first & 0xFF) - int32_t(second & 0xFF)) > 6;
}

// Whether two pixels (0xAARRGGBB) differ visibly; reads the built table.
[[gnu::always_inline]] inline bool YuvDiffers(uint32_t first, uint32_t second)
{
	return YuvEntriesDiffer(YuvTable[first & 0xFFFFFF], YuvTable[second & 0xFFFFFF]);
}
