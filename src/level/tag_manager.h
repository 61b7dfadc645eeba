#pragma once
// Sector tags and line ids. A sector or line may carry several; lookups go
// through chains built by HashTags once the map is loaded.

#include "utility/tarray.h"

class FTagManager
{
public:
	void Clear();
	void AddSectorTag(int sector, int tag);
	void RemoveSectorTags(int sector);
	// An id of -1 is ignored; an id the line already has is not added twice.
	void AddLineID(int line, int id);
	void RemoveLineIDs(int line);
	void HashTags();

	bool SectorHasTags(int sector) const;
	// 0 when the sector has none.
	int GetFirstSectorTag(int sector) const;
	bool SectorHasTag(int sector, int tag) const;
	int GetFirstLineID(int line) const;
	bool LineHasID(int line, int id) const;

	// Every sector carrying the tag, in ascending order.
	TArray<int> SectorsWithTag(int tag) const;
	// Every line carrying the id, in ascending order.
	TArray<int> LinesWithID(int id) const;

private:
	struct Entry
	{
		int target;
		int tag;
	};
	// Sorted by target once HashTags has run; lookups before that scan.
	TArray<Entry> sectorTags;
	TArray<Entry> lineIDs;
};

struct FLevelLocals;
// The sectors carrying the tag in ascending order; tag 0 names the sectors
// that carry no tag at all.
TArray<int> SectorsTagged(const FLevelLocals* level, int tag);
