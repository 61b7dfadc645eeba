#include "world/sprites.h"

#include <cctype>
#include <cstring>

TArray<spritedef_t> SpriteDefinitions;

namespace
{
// The last name looked up: states name the same sprite many times in a row.
// Only names that were found are kept, so a miss never hides a later add.
char CachedName[5];
int CachedIndex = -1;

void AppendSprite(const char* name)
{
	spritedef_t entry;
	memcpy(entry.name, name, 4);
	entry.name[4] = 0;
	SpriteDefinitions.Push(entry);
}
}

int GetSpriteIndex(const char* name, bool add)
{
	char upper[5] = {};
	for (int i = 0; i < 4 && name[i] != 0; i++)
	{
		upper[i] = char(toupper(static_cast<unsigned char>(name[i])));
	}
	if (CachedIndex >= 0 && memcmp(upper, CachedName, 5) == 0)
	{
		return CachedIndex;
	}
	int found = -1;
	for (unsigned i = 0; i < SpriteDefinitions.Size(); i++)
	{
		if (memcmp(SpriteDefinitions[i].name, upper, 5) == 0)
		{
			found = int(i);
			break;
		}
	}
	if (found < 0)
	{
		if (!add)
		{
			return -1;
		}
		AppendSprite(upper);
		found = int(SpriteDefinitions.Size() - 1);
	}
	memcpy(CachedName, upper, 5);
	CachedIndex = found;
	return found;
}

void ClearSpriteIndexCache()
{
	CachedIndex = -1;
}

void ResetSpriteTable()
{
	SpriteDefinitions.Clear();
	AppendSprite("TNT1");
	AppendSprite("----");
	AppendSprite("####");
	CachedIndex = -1;
}
