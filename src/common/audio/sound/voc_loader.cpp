// Creative Voice files: two walks over the blocks, the first to learn the
// format and size, the second to copy the samples out for LoadSoundRaw.

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/audio/sound/sound_renderer.h"
#include "utility/printf.h"

namespace
{

struct VocFormat
{
	int rate = 0;
	int channels = 1;
	int bits = 8;
	int codec = -1;
	int total = 0;
	int loopStart = -1;
	int loopEnd = -1;
	bool okay = true;
};

// Each block: a type byte, a 24-bit size, then its data. Type 0 ends the
// walk, as does a block that would run past the end of the file.
template <typename Visit>
void WalkBlocks(const uint8_t* data, int length, Visit&& visit)
{
	int position = 26;
	while (position < length)
	{
		const int type = data[position];
		if (type == 0 || length - position < 4) break;
		const int size = data[position + 1] | data[position + 2] << 8 | data[position + 3] << 16;
		if (size > length - position - 4) break;
		if (!visit(type, data + position + 4, size)) break;
		position += 4 + size;
	}
}

VocFormat ReadFormat(const uint8_t* data, int length)
{
	VocFormat format;
	WalkBlocks(data, length, [&](int type, const uint8_t* block, int size) {
		switch (type)
		{
		case 1: // sound data
		{
			// Shorter than its two format bytes, it would count a negative
			// number of samples.
			if (size < 2) return format.okay = false;
			const int codec = block[1];
			if ((codec != 0 && codec != 4) || (format.codec != -1 && format.codec != codec)) return format.okay = false;
			format.codec = codec;
			format.bits = codec == 0 ? 8 : 16;
			format.rate = 1000000 / (256 - block[0]);
			format.channels = 1;
			format.total += size - 2;
			return true;
		}
		case 2: // continuation
			if (format.codec == -1) return format.okay = false;
			format.total += size;
			return true;
		case 3: // silence
		{
			if (size < 3) return format.okay = false;
			const int rate = 1000000 / (256 - block[2]);
			if (rate != format.rate || (format.codec != 0 && format.codec != 4)) return format.okay = false;
			const int count = (block[0] | block[1] << 8) + 1;
			format.total += format.codec == 0 ? count : count * 2;
			return true;
		}
		case 4:
		case 5:
			return true;
		case 6:
			format.loopStart = format.total;
			return true;
		case 7:
			format.loopEnd = format.total;
			if (format.loopStart > format.loopEnd) return format.okay = false;
			return true;
		case 8: // extended: comes before the sound it describes
		{
			if (size < 4 || format.codec != -1) return format.okay = false;
			format.codec = block[2];
			format.channels = block[3] + 1;
			format.rate = 256000000 / ((65536 - (block[0] | block[1] << 8)) * format.channels);
			return true;
		}
		case 9: // new sound data
		{
			if (size < 12 || format.codec != -1) return format.okay = false;
			format.rate = int(block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24);
			format.channels = block[5];
			format.codec = block[6] | block[7] << 8;
			if (format.codec == 0)
				format.bits = 8;
			else if (format.codec == 4)
				format.bits = 16;
			else
			{
				format.bits = block[4];
				return format.okay = false;
			}
			format.total += size - 12;
			return true;
		}
		default:
			DPrintf(1, "Unknown VOC block type %i\n", type);
			return format.okay = false;
		}
	});
	return format;
}

}

SoundHandle SoundRenderer::LoadSoundVoc(uint8_t* data, int length)
{
	if (data == nullptr || length < 27 || memcmp(data, "Creative Voice File", 19) != 0)
	{
		return LoadSoundRaw(nullptr, 0, 0, 1, 8, -1);
	}
	const VocFormat format = ReadFormat(data, length);
	if (!format.okay || format.total <= 0 || format.rate <= 0 || format.channels <= 0)
	{
		return LoadSoundRaw(nullptr, 0, 0, 1, 8, -1);
	}
	std::vector<uint8_t> samples(size_t(format.total));
	size_t filled = 0;
	auto put = [&](const uint8_t* bytes, size_t count) {
		count = std::min(count, samples.size() - filled);
		memcpy(samples.data() + filled, bytes, count);
		filled += count;
	};
	WalkBlocks(data, length, [&](int type, const uint8_t* block, int size) {
		if (type == 1)
			put(block + 2, size_t(size - 2));
		else if (type == 2)
			put(block, size_t(size));
		else if (type == 9)
			put(block + 12, size_t(size - 12));
		else if (type == 3)
		{
			const size_t count = size_t((block[0] | block[1] << 8) + 1) * (format.codec == 0 ? 1 : 2);
			const size_t room = std::min(count, samples.size() - filled);
			memset(samples.data() + filled, format.codec == 0 ? 0x80 : 0, room);
			filled += room;
		}
		return true;
	});
	return LoadSoundRaw(samples.data(), format.total, format.rate, format.channels, format.bits, format.loopStart,
		format.loopEnd);
}
