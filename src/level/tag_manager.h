#pragma once
// Sector tags and line ids. A sector or line may carry several; lookups by
// tag walk the chain of that tag's records, found through a hash from tag to
// chain, lookups by owner walk the owner's own records in the order they were
// added. Both are kept up to date by every insert, so neither ever scans the
// whole table: a map of thousands of lines adds and finds each in constant
// time.

#include <cstdint>
#include <unordered_map>

#include "utility/tarray.h"

struct FLevelLocals;
struct sector_t;
struct line_t;

// One stored tag or line id; owner and tag are -1 once removed and in the
// end marker HashTags appends.
struct FTagRecord
{
	int owner;
	int tag;
	// The next record of the same tag, -1 at the chain's end.
	int next;
};

class FTagManager
{
	friend class FSectorTagIterator;
	friend class FLineIdIterator;

public:
	explicit FTagManager(FLevelLocals* level = nullptr) : Level(level) {}

	void Clear();
	// Tag 0 is not stored, nor a tag the sector already carries.
	void AddSectorTag(int sector, int tag);
	// Id -1 is not stored (0 is), nor an id the line already carries.
	void AddLineID(int line, int id);
	void RemoveSectorTags(int sector);
	void RemoveLineIDs(int line);
	// Closes the table with its end marker once the map is loaded. The tag
	// chains need no building: walks are valid before and after it.
	void HashTags();

	// Every query answers "no tag" for an index that is negative or past
	// every index that was ever given a tag.
	bool SectorHasTags(int sector) const;
	bool SectorHasTags(const sector_t* sector) const;
	int GetFirstSectorTag(int sector) const;
	int GetFirstSectorTag(const sector_t* sector) const;
	bool SectorHasTag(int sector, int tag) const;
	bool SectorHasTag(const sector_t* sector, int tag) const;
	int CountSectorTags(const sector_t* sector) const;
	// The i-th live tag of the sector in order of addition; 0 past the end.
	int GetSectorTag(const sector_t* sector, int i) const;
	int CountSectorTags(int sector) const;
	int GetSectorTag(int sector, int i) const;

	int GetFirstLineID(int line) const;
	int GetFirstLineID(const line_t* line) const;
	bool LineHasID(int line, int id) const;
	bool LineHasID(const line_t* line, int id) const;
	int CountLineIDs(const line_t* line) const;
	int GetLineID(const line_t* line, int i) const;
	int CountLineIDs(int line) const;
	int GetLineID(int line, int i) const;

	// Every sector carrying the tag (every line carrying the id), in
	// ascending index order; usable before HashTags, which the map loader
	// needs while it reads the lines. Costs the number of records of that
	// tag, not of the table.
	TArray<int> SectorsWithTag(int tag) const;
	TArray<int> LinesWithID(int id) const;

	// Prints every record, removed ones and end markers included.
	void DumpTags() const;

	const TArray<FTagRecord>& SectorRecords() const { return sectorTable.records; }
	const TArray<FTagRecord>& LineRecords() const { return lineTable.records; }

	// The level whose sector count the tag-0 walk is bounded by.
	FLevelLocals* Level;

private:
	// The records of one kind of owner. Besides the hash chains each record
	// is linked to the next record of its owner, so an owner's tags are all
	// found even when others' records were added between them (the level
	// post-processor adds tags after the map's own).
	struct Table
	{
		TArray<FTagRecord> records;
		// Per record the next record of the same owner, -1 at the end.
		TArray<int> ownerNext;
		// Per owner index the first and last record ever added, -1 for
		// none. An owner whose records were all removed keeps its start:
		// it still counts as tagged, so a tag-0 walk leaves it out.
		TArray<int> start;
		TArray<int> last;
		// Per tag the first and last record of its chain; a removed record
		// stays linked with owner -1 and is stepped over.
		struct Chain
		{
			int first;
			int last;
		};
		std::unordered_map<int, Chain> chains;
		bool hashed = false;

		Table() { Clear(); }

		void Clear();
		// The first record carrying the tag, -1 for none.
		int FirstWith(int tag) const;
		bool Add(int owner, int tag);
		void Remove(int owner);
		void Hash();
		int First(int owner) const;
		bool Has(int owner, int tag) const;
		int Count(int owner) const;
		int Get(int owner, int i) const;
		TArray<int> OwnersWith(int tag) const;
	};

	Table sectorTable;
	Table lineTable;
};

struct FLevelLocals;
// The sectors carrying the tag in ascending order; tag 0 names the sectors
// that carry no tag at all.
TArray<int> SectorsTagged(const FLevelLocals* level, int tag);
