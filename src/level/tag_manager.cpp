#include "level/tag_manager.h"

#include "level/level_locals.h"

#include <algorithm>

void FTagManager::Clear()
{
	sectorTags.Clear();
	lineIDs.Clear();
}

void FTagManager::AddSectorTag(int sector, int tag)
{
	if (sector < 0 || tag == 0) return;
	for (const Entry& entry : sectorTags)
	{
		if (entry.target == sector && entry.tag == tag) return;
	}
	sectorTags.Push(Entry{ sector, tag });
}

void FTagManager::RemoveSectorTags(int sector)
{
	for (unsigned i = sectorTags.Size(); i-- > 0;)
	{
		if (sectorTags[i].target == sector) sectorTags.Delete(i);
	}
}

void FTagManager::AddLineID(int line, int id)
{
	if (line < 0 || id == -1) return;
	for (const Entry& entry : lineIDs)
	{
		if (entry.target == line && entry.tag == id) return;
	}
	lineIDs.Push(Entry{ line, id });
}

void FTagManager::RemoveLineIDs(int line)
{
	for (unsigned i = lineIDs.Size(); i-- > 0;)
	{
		if (lineIDs[i].target == line) lineIDs.Delete(i);
	}
}

void FTagManager::HashTags()
{
	const auto byTarget = [](const Entry& a, const Entry& b) { return a.target < b.target; };
	std::stable_sort(sectorTags.begin(), sectorTags.end(), byTarget);
	std::stable_sort(lineIDs.begin(), lineIDs.end(), byTarget);
}

bool FTagManager::SectorHasTags(int sector) const
{
	return GetFirstSectorTag(sector) != 0;
}

int FTagManager::GetFirstSectorTag(int sector) const
{
	for (const Entry& entry : sectorTags)
	{
		if (entry.target == sector) return entry.tag;
	}
	return 0;
}

bool FTagManager::SectorHasTag(int sector, int tag) const
{
	if (tag == 0) return !SectorHasTags(sector);
	for (const Entry& entry : sectorTags)
	{
		if (entry.target == sector && entry.tag == tag) return true;
	}
	return false;
}

int FTagManager::GetFirstLineID(int line) const
{
	for (const Entry& entry : lineIDs)
	{
		if (entry.target == line) return entry.tag;
	}
	return 0;
}

bool FTagManager::LineHasID(int line, int id) const
{
	for (const Entry& entry : lineIDs)
	{
		if (entry.target == line && entry.tag == id) return true;
	}
	return false;
}

TArray<int> FTagManager::SectorsWithTag(int tag) const
{
	TArray<int> result;
	for (const Entry& entry : sectorTags)
	{
		if (entry.tag == tag && (result.IsEmpty() || result.Last() != entry.target)) result.Push(entry.target);
	}
	std::sort(result.begin(), result.end());
	return result;
}

TArray<int> FTagManager::LinesWithID(int id) const
{
	TArray<int> result;
	for (const Entry& entry : lineIDs)
	{
		if (entry.tag == id) result.Push(entry.target);
	}
	std::sort(result.begin(), result.end());
	return result;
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
