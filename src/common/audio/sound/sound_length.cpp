// (least) How long a sound plays, read from its lump's header: the engine's
// own digitised-sound format and RIFF WAVE. The game's sound code asks the
// output instead.

#include <cstring>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"

namespace
{

uint32_t ReadLittle16(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

uint32_t ReadLittle32(const uint8_t* bytes)
{
	return ReadLittle16(bytes) | ReadLittle16(bytes + 2) << 16;
}

// Format 3: rate, sample count, then 8-bit samples with 16 padding bytes
// on either side that never play.
int DigitisedLength(const uint8_t* bytes, size_t size)
{
	constexpr uint32_t Padding = 32;
	const uint32_t rate = ReadLittle16(bytes + 2);
	uint32_t samples = ReadLittle32(bytes + 4);
	if (rate == 0)
	{
		return 0;
	}
	samples = samples > Padding ? samples - Padding : 0;
	return int(uint64_t(samples) * 1000 / rate);
}

int WaveLength(const uint8_t* bytes, size_t size)
{
	uint32_t byteRate = 0;
	size_t position = 12;
	// Chunk sizes come from the file: each step is checked against the
	// lump's end before anything of the chunk is read.
	while (position + 8 <= size)
	{
		const uint8_t* chunk = bytes + position;
		const uint32_t chunkSize = ReadLittle32(chunk + 4);
		if (memcmp(chunk, "fmt ", 4) == 0 && chunkSize >= 16 && position + 8 + 16 <= size)
		{
			byteRate = ReadLittle32(chunk + 8 + 8);
		}
		else if (memcmp(chunk, "data", 4) == 0)
		{
			return byteRate != 0 ? int(uint64_t(chunkSize) * 1000 / byteRate) : 0;
		}
		position += 8 + uint64_t(chunkSize) + (chunkSize & 1);
	}
	return 0;
}

}

int S_GetMSLength(FSoundID sound)
{
	sfxinfo_t* info = GlobalSoundEngine->GetSfx(sound);
	if (info == nullptr || info->LumpNum < 0 || info->LumpNum >= fileSystem.GetNumEntries())
	{
		return 0;
	}
	FileSys::FileData data = fileSystem.ReadFile(info->LumpNum);
	const uint8_t* bytes = data.bytes();
	const size_t size = size_t(data.size());
	if (size >= 8 && ReadLittle16(bytes) == 3)
	{
		return DigitisedLength(bytes, size);
	}
	if (size >= 12 && memcmp(bytes, "RIFF", 4) == 0 && memcmp(bytes + 8, "WAVE", 4) == 0)
	{
		return WaveLength(bytes, size);
	}
	return 0;
}
