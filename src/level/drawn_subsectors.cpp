#include "level/drawn_subsectors.h"

#include <cstring>

#include "level/level_locals.h"
#include "objects/serializer.h"

namespace
{

// Six drawn flags to a character and back.
constexpr char SubsectorAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+";

int SubsectorCharValue(char c)
{
	const char* found = c != 0 ? strchr(SubsectorAlphabet, c) : nullptr;
	return found != nullptr ? int(found - SubsectorAlphabet) : -1;
}

}

void FLevelLocals::SerializeSubsectors(FSerializer& arc, const char* key)
{
	if (arc.isWriting())
	{
		FString encoded;
		for (unsigned i = 0; i < subsectors.Size(); i += 6)
		{
			int bits = 0;
			for (unsigned j = 0; j < 6 && i + j < subsectors.Size(); j++)
			{
				if (subsectors[i + j].flags & SSECMF_DRAWN)
					bits |= 1 << j;
			}
			encoded += SubsectorAlphabet[bits];
		}
		int vertexCount = int(vertexes.Size());
		int subsectorCount = int(subsectors.Size());
		arc.BeginArray(key);
		::Serialize(arc, nullptr, vertexCount, (int*)nullptr);
		::Serialize(arc, nullptr, subsectorCount, (int*)nullptr);
		::Serialize(arc, nullptr, encoded, (FString*)nullptr);
		arc.EndArray();
		return;
	}

	int vertexCount = -1;
	int subsectorCount = -1;
	FString encoded;
	if (arc.BeginArray(key))
	{
		::Serialize(arc, nullptr, vertexCount, (int*)nullptr);
		::Serialize(arc, nullptr, subsectorCount, (int*)nullptr);
		::Serialize(arc, nullptr, encoded, (FString*)nullptr);
		arc.EndArray();
	}
	// Bits from a map with other nodes would mark unrelated subsectors.
	if (vertexCount == int(vertexes.Size()) && subsectorCount == int(subsectors.Size()))
	{
		for (unsigned i = 0; i < encoded.Len() && i * 6 < subsectors.Size(); i++)
		{
			const int bits = SubsectorCharValue(encoded[i]);
			if (bits < 0)
				break;
			for (unsigned j = 0; j < 6 && i * 6 + j < subsectors.Size(); j++)
			{
				if (bits & (1 << j))
					subsectors[i * 6 + j].flags |= SSECMF_DRAWN;
			}
		}
	}
	RecalculateDrawnSubsectors();
}

void FLevelLocals::RecalculateDrawnSubsectors()
{
	for (subsector_t& subsector : subsectors)
	{
		for (uint32_t i = 0; i < subsector.numlines && subsector.firstline != nullptr; i++)
		{
			const seg_t& seg = subsector.firstline[i];
			if (seg.linedef != nullptr && (seg.linedef->flags & ML_MAPPED))
			{
				subsector.flags |= SSECMF_DRAWN;
				break;
			}
		}
	}
}
