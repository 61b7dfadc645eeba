#include "world/sprites.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "textures/sprite_frames.h"
#include "utility/checks.h"

TArray<spritedef_t> SpriteDefinitions;

namespace
{
// The 32-bit binary angle of degrees: 2^32 units to the turn.
uint32_t BinaryAngle(double degrees)
{
	return uint32_t(int64_t(std::llround(degrees * (4294967296.0 / 360.0))));
}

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

FTextureID spritedef_t::GetSpriteFrame(int frame, int rotation, double angle, bool* mirror, bool flipAgain) const
{
	// Callers pass frames from states and script values; as unsigned, a
	// negative frame is beyond the count too and never indexes before the
	// sprite's records.
	if (unsigned(frame) >= numframes)
	{
		return FTextureID(0);
	}
	const unsigned index = spriteframes + unsigned(frame);
	VELMOR_CHECK_INDEX(index, SpriteFrameRecords.Size());
	const SpriteFrameRecord& record = SpriteFrameRecords[index];
	if (rotation == -1)
	{
		// Half a sector past the back: slot 0 faces the viewer when the
		// sprite looks straight at them.
		double turned;
		if (record.Texture[0] == record.Texture[1])
		{
			turned = flipAgain ? 562.5 - angle : angle + 202.5;
		}
		else
		{
			turned = flipAgain ? 551.25 - angle : angle + 191.25;
		}
		rotation = int(BinaryAngle(turned) >> 28);
	}
	VELMOR_CHECK_INDEX(rotation, 16);
	if (mirror != nullptr)
	{
		*mirror = ((record.Flip >> rotation) & 1) != 0;
	}
	return record.Texture[rotation];
}
