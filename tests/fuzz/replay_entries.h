#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz target's entry in the replay program; the table ends with a null
// name.
struct FuzzReplayEntry
{
	const char* Name;
	int (*TestOneInput)(const uint8_t* data, size_t size);
};

extern const FuzzReplayEntry FuzzReplayEntries[];
