#pragma once
// The processor description start-up fills and prints. The canvas code reads
// the data cache line size to pad wide canvases; the device's values are
// fixed, so nothing here asks the processor.

#include <cstdint>

#include "utility/fstring.h"

struct CPUInfo
{
	char VendorID[16];
	char CPUString[48];
	uint8_t Family;
	uint8_t Model;
	uint8_t Stepping;
	// When set, the canvas pads each line by the whole line size.
	uint8_t bPitchPadFullLine;
	uint8_t DataL1LineSize;
	uint8_t DataL1Associativity;
	uint8_t DataL1SizeKB;
	uint8_t Reserved;
	uint32_t FeatureFlags[4];
};

// The process-wide record.
extern CPUInfo CPU;

// Clears the record and fills in the device's fixed values.
void CheckCPUID(CPUInfo* info);
// The printable description; this platform has nothing worth printing.
FString DumpCPUInfo(const CPUInfo* info, bool verbose = false);
