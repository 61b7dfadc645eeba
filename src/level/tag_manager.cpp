#include "level/tag_manager.h"
#include "level/tag_iterators.h"

#include <algorithm>

#include "console/dispatch.h"
#include "level/level_locals.h"
#include "utility/printf.h"

namespace
{

constexpr FTagRecord TagEndMarker = { -1, -1, -1 };

}

void FTagManager::Table::Clear()
{
	records.Clear();
	ownerNext.Clear();
	start.Clear();
	last.Clear();
	chains.clear();
	hashed = false;
}

bool FTagManager::Table::Add(int owner, int tag)
{
	if (owner < 0) return false;
	if (Has(owner, tag)) return false;
	// A record added after hashing goes before the end marker; the marker is
	// in no chain, so its index is free for the record.
	const bool marked = hashed && !records.IsEmpty();
	if (marked)
	{
		records.Pop();
		ownerNext.Pop();
	}
	while (start.Size() <= unsigned(owner))
	{
		start.Push(-1);
		last.Push(-1);
	}
	const int index = int(records.Push(FTagRecord{ owner, tag, -1 }));
	ownerNext.Push(-1);
	if (start[unsigned(owner)] < 0) start[unsigned(owner)] = index;
	else ownerNext[unsigned(last[unsigned(owner)])] = index;
	last[unsigned(owner)] = index;

	// Appended at the chain's end, so a walk gives the records of a tag in
	// the order they were added.
	auto [chain, created] = chains.try_emplace(tag, Chain{ index, index });
	if (!created)
	{
		records[unsigned(chain->second.last)].next = index;
		chain->second.last = index;
	}
	if (marked)
	{
		records.Push(TagEndMarker);
		ownerNext.Push(-1);
	}
	return true;
}

void FTagManager::Table::Remove(int owner)
{
	if (unsigned(owner) >= start.Size()) return;
	for (int i = start[unsigned(owner)]; i >= 0; i = ownerNext[unsigned(i)])
	{
		records[unsigned(i)].owner = -1;
		records[unsigned(i)].tag = -1;
	}
}

void FTagManager::Table::Hash()
{
	if (hashed) return;
	records.Push(TagEndMarker);
	ownerNext.Push(-1);
	hashed = true;
}

int FTagManager::Table::FirstWith(int tag) const
{
	const auto chain = chains.find(tag);
	return chain != chains.end() ? chain->second.first : -1;
}

int FTagManager::Table::First(int owner) const
{
	return Get(owner, 0);
}

bool FTagManager::Table::Has(int owner, int tag) const
{
	if (unsigned(owner) >= start.Size()) return false;
	for (int i = start[unsigned(owner)]; i >= 0; i = ownerNext[unsigned(i)])
	{
		const FTagRecord& record = records[unsigned(i)];
		if (record.owner == owner && record.tag == tag) return true;
	}
	return false;
}

int FTagManager::Table::Count(int owner) const
{
	if (unsigned(owner) >= start.Size()) return 0;
	int count = 0;
	for (int i = start[unsigned(owner)]; i >= 0; i = ownerNext[unsigned(i)])
	{
		if (records[unsigned(i)].owner == owner) count++;
	}
	return count;
}

int FTagManager::Table::Get(int owner, int wanted) const
{
	if (unsigned(owner) >= start.Size() || wanted < 0) return 0;
	int seen = 0;
	for (int i = start[unsigned(owner)]; i >= 0; i = ownerNext[unsigned(i)])
	{
		const FTagRecord& record = records[unsigned(i)];
		if (record.owner != owner) continue;
		if (seen++ == wanted) return record.tag;
	}
	return 0;
}

TArray<int> FTagManager::Table::OwnersWith(int tag) const
{
	TArray<int> found;
	for (int i = FirstWith(tag); i >= 0; i = records[unsigned(i)].next)
	{
		if (records[unsigned(i)].owner >= 0) found.Push(records[unsigned(i)].owner);
	}
	std::sort(found.begin(), found.end());
	found.Resize(unsigned(std::unique(found.begin(), found.end()) - found.begin()));
	return found;
}

void FTagManager::Clear()
{
	sectorTable.Clear();
	lineTable.Clear();
}

void FTagManager::AddSectorTag(int sector, int tag)
{
	if (tag == 0) return;
	sectorTable.Add(sector, tag);
}

void FTagManager::AddLineID(int line, int id)
{
	if (id == -1) return;
	lineTable.Add(line, id);
}

void FTagManager::RemoveSectorTags(int sector)
{
	sectorTable.Remove(sector);
}

void FTagManager::RemoveLineIDs(int line)
{
	lineTable.Remove(line);
}

void FTagManager::HashTags()
{
	sectorTable.Hash();
	lineTable.Hash();
}

bool FTagManager::SectorHasTags(int sector) const
{
	return unsigned(sector) < sectorTable.start.Size() && sectorTable.start[unsigned(sector)] >= 0;
}

bool FTagManager::SectorHasTags(const sector_t* sector) const
{
	return sector != nullptr && SectorHasTags(sector->sectornum);
}

int FTagManager::GetFirstSectorTag(int sector) const
{
	return sectorTable.First(sector);
}

int FTagManager::GetFirstSectorTag(const sector_t* sector) const
{
	return sector != nullptr ? GetFirstSectorTag(sector->sectornum) : 0;
}

bool FTagManager::SectorHasTag(int sector, int tag) const
{
	return sectorTable.Has(sector, tag);
}

bool FTagManager::SectorHasTag(const sector_t* sector, int tag) const
{
	return sector != nullptr && SectorHasTag(sector->sectornum, tag);
}

int FTagManager::CountSectorTags(int sector) const
{
	return sectorTable.Count(sector);
}

int FTagManager::CountSectorTags(const sector_t* sector) const
{
	return sector != nullptr ? CountSectorTags(sector->sectornum) : 0;
}

int FTagManager::GetSectorTag(int sector, int i) const
{
	return sectorTable.Get(sector, i);
}

int FTagManager::GetSectorTag(const sector_t* sector, int i) const
{
	return sector != nullptr ? GetSectorTag(sector->sectornum, i) : 0;
}

int FTagManager::GetFirstLineID(int line) const
{
	return lineTable.First(line);
}

int FTagManager::GetFirstLineID(const line_t* line) const
{
	return line != nullptr ? GetFirstLineID(line->Index()) : 0;
}

bool FTagManager::LineHasID(int line, int id) const
{
	return lineTable.Has(line, id);
}

bool FTagManager::LineHasID(const line_t* line, int id) const
{
	return line != nullptr && LineHasID(line->Index(), id);
}

int FTagManager::CountLineIDs(int line) const
{
	return lineTable.Count(line);
}

int FTagManager::CountLineIDs(const line_t* line) const
{
	return line != nullptr ? CountLineIDs(line->Index()) : 0;
}

int FTagManager::GetLineID(int line, int i) const
{
	return lineTable.Get(line, i);
}

int FTagManager::GetLineID(const line_t* line, int i) const
{
	return line != nullptr ? GetLineID(line->Index(), i) : 0;
}

TArray<int> FTagManager::SectorsWithTag(int tag) const
{
	return sectorTable.OwnersWith(tag);
}

TArray<int> FTagManager::LinesWithID(int id) const
{
	return lineTable.OwnersWith(id);
}

void FTagManager::DumpTags() const
{
	for (const FTagRecord& record : sectorTable.records)
	{
		Printf("Sector %d, tag %d\n", record.owner, record.tag);
	}
	for (const FTagRecord& record : lineTable.records)
	{
		Printf("Line %d, ID %d\n", record.owner, record.tag);
	}
}

CCMD(dumptags)
{
	if (::Level != nullptr) ::Level->tagManager.DumpTags();
}

namespace
{

// The owner of the next live record of a tag chain, moving the cursor past
// it; removed records (owner -1) are stepped over.
int WalkChain(const TArray<FTagRecord>& records, int& cursor)
{
	while (cursor >= 0)
	{
		const FTagRecord& record = records[unsigned(cursor)];
		cursor = record.next;
		if (record.owner >= 0) return record.owner;
	}
	return -1;
}

}

FSectorTagIterator::FSectorTagIterator(const FTagManager& manager, int tag)
	: manager(&manager), searchtag(tag), cursor(tag == 0 ? 0 : manager.sectorTable.FirstWith(tag))
{
}

FSectorTagIterator::FSectorTagIterator(const FTagManager& manager, int tag, const line_t* line)
	: FSectorTagIterator(manager, tag)
{
	if (tag != 0) return;
	single = true;
	cursor = line != nullptr && line->backsector != nullptr ? line->backsector->sectornum : -1;
}

int FSectorTagIterator::Next()
{
	if (single)
	{
		const int sector = cursor;
		cursor = -1;
		return sector;
	}
	if (searchtag == 0)
	{
		const int count = manager->Level != nullptr ? int(manager->Level->sectors.Size()) : 0;
		if (cursor < 0) return -1;
		for (int i = cursor; i < count; i++)
		{
			if (!manager->SectorHasTags(i))
			{
				cursor = i + 1;
				return i;
			}
		}
		cursor = count;
		return -1;
	}
	return WalkChain(manager->sectorTable.records, cursor);
}

int FSectorTagIterator::NextCompat(bool compat, int sector)
{
	if (!compat) return Next();
	const int count = manager->Level != nullptr ? int(manager->Level->sectors.Size()) : 0;
	for (int i = sector < 0 ? 0 : sector + 1; i < count; i++)
	{
		if (manager->SectorHasTag(i, searchtag)) return i;
	}
	return -1;
}

FLineIdIterator::FLineIdIterator(const FTagManager& manager, int id)
	: manager(&manager), cursor(manager.lineTable.FirstWith(id))
{
}

int FLineIdIterator::Next()
{
	return WalkChain(manager->lineTable.records, cursor);
}

TArray<int> SectorsTagged(const FLevelLocals* level, int tag)
{
	if (tag != 0) return level->tagManager.SectorsWithTag(tag);
	TArray<int> result;
	for (unsigned i = 0; i < level->sectors.Size(); i++)
	{
		if (!level->tagManager.SectorHasTags(int(i))) result.Push(int(i));
	}
	return result;
}
