#include "objects/random_serializer.h"

#include "objects/serializer.h"
#include "utility/random.h"

void StaticWriteRNGState(FSerializer& arc)
{
	Serialize(arc, "rngseed", rngseed, nullptr);
	if (!arc.BeginArray("rngs"))
		return;
	for (FRandom* rng = FRandom::RNGList; rng != nullptr; rng = rng->GetNext())
	{
		// Unnamed generators cannot be found again by name.
		uint32_t crc = rng->GetNameCRC();
		if (crc == 0)
			continue;
		if (arc.BeginObject(nullptr))
		{
			Serialize(arc, "crc", crc, nullptr);
			Serialize(arc, "index", rng->outputIndex, nullptr);
			if (arc.BeginArray("u"))
			{
				for (uint32_t& word : rng->stateWords)
					Serialize(arc, nullptr, word, nullptr);
				arc.EndArray();
			}
			arc.EndObject();
		}
	}
	arc.EndArray();
}

void StaticReadRNGState(FSerializer& arc)
{
	Serialize(arc, "rngseed", rngseed, nullptr);
	FRandom::StaticClearRandom();

	if (!arc.BeginArray("rngs"))
		return;
	const unsigned count = arc.ArraySize();
	for (unsigned entry = 0; entry < count; entry++)
	{
		if (!arc.BeginObject(nullptr))
			continue;

		unsigned crc = 0;
		Serialize(arc, "crc", crc, nullptr);
		FRandom* match = nullptr;
		// Unnamed generators are never written; a checksum of 0 matches none.
		for (FRandom* rng = FRandom::RNGList; crc != 0 && rng != nullptr && rng->GetNameCRC() <= crc; rng = rng->GetNext())
		{
			if (rng->GetNameCRC() == crc)
			{
				match = rng;
				break;
			}
		}

		if (match != nullptr)
		{
			int index = match->outputIndex;
			Serialize(arc, "index", index, nullptr);
			// An index outside the block would read outside the state; treat
			// it as a used-up block.
			match->outputIndex = (index >= 0 && index <= FRandom::N32) ? index : FRandom::N32;
			if (arc.BeginArray("u"))
			{
				unsigned words = arc.ArraySize();
				if (words > unsigned(FRandom::N32))
					words = FRandom::N32;
				for (unsigned i = 0; i < words; i++)
					Serialize(arc, nullptr, match->stateWords[i], nullptr);
				arc.EndArray();
			}
		}
		arc.EndObject();
	}
	arc.EndArray();
}
