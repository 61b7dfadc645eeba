#include "textures/anm_decoder.h"

#include <cstring>

namespace
{
constexpr size_t MinimumLength = 1024;
constexpr size_t PaletteOffset = 256;
constexpr size_t DescriptorOffset = 1280;
constexpr size_t DescriptorSize = 6;
constexpr int MaxPages = 256;
constexpr size_t FirstPageOffset = 2816;
constexpr size_t PageSize = 65536;
// Each page starts with a copy of its descriptor and two more bytes.
constexpr size_t PageHeaderSize = 8;
constexpr size_t ImageSize = size_t(AnimWidth) * AnimHeight;

uint16_t U16(const uint8_t* p)
{
	return uint16_t(p[0] | (p[1] << 8));
}

int32_t RecordCount(const anim_t* anim)
{
	const uint8_t* p = anim->header + 8;
	return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Reads of one record: every byte lies inside its page and inside the file.
struct RecordStream
{
	const uint8_t* data;
	size_t position;
	size_t end;

	bool Has(size_t count) const { return position <= end && end - position >= count; }
	uint8_t Byte() { return data[position++]; }
	uint16_t Word()
	{
		const uint16_t value = U16(data + position);
		position += 2;
		return value;
	}
};

// The page whose descriptor covers the record; -1 when none does, which only
// a damaged file has.
int FindPage(const anim_t* anim, int record)
{
	const int pages = U16(anim->header + 6) < MaxPages ? U16(anim->header + 6) : MaxPages;
	for (int page = 0; page < pages; page++)
	{
		const size_t at = DescriptorOffset + size_t(page) * DescriptorSize;
		if (at + DescriptorSize > anim->fileLength)
		{
			return -1;
		}
		const uint8_t* descriptor = anim->fileData + at;
		const int first = U16(descriptor), count = U16(descriptor + 2);
		if (first <= record && record < first + count)
		{
			return page;
		}
	}
	return -1;
}

// Applies the delta codes of one record to the picture; a code that would
// write past the picture or read past the page or the file ends the record.
void PlayRecord(anim_t* anim, RecordStream stream)
{
	uint8_t* image = anim->image;
	size_t pixel = 0;
	while (stream.Has(1))
	{
		const uint8_t count = stream.Byte();
		if (count == 0)
		{
			if (!stream.Has(2))
			{
				return;
			}
			const size_t length = stream.Byte();
			const uint8_t value = stream.Byte();
			if (length > ImageSize - pixel)
			{
				return;
			}
			memset(image + pixel, value, length);
			pixel += length;
		}
		else if (count < 128)
		{
			if (!stream.Has(count) || count > ImageSize - pixel)
			{
				return;
			}
			memcpy(image + pixel, stream.data + stream.position, count);
			stream.position += count;
			pixel += count;
		}
		else if (count > 128)
		{
			if (size_t(count - 128) > ImageSize - pixel)
			{
				return;
			}
			pixel += size_t(count - 128);
		}
		else
		{
			if (!stream.Has(2))
			{
				return;
			}
			const uint16_t word = stream.Word();
			if (word == 0)
			{
				return;
			}
			if (word < 0x8000)
			{
				if (word > ImageSize - pixel)
				{
					return;
				}
				pixel += word;
			}
			else if ((word & 0x7FFF) >= 0x4000)
			{
				const size_t length = word & 0x3FFF;
				if (!stream.Has(1) || length > ImageSize - pixel)
				{
					return;
				}
				memset(image + pixel, stream.Byte(), length);
				pixel += length;
			}
			else
			{
				const size_t length = word & 0x7FFF;
				if (!stream.Has(length) || length > ImageSize - pixel)
				{
					return;
				}
				memcpy(image + pixel, stream.data + stream.position, length);
				stream.position += length;
				pixel += length;
			}
		}
	}
}

void ApplyRecord(anim_t* anim, int record)
{
	const int page = FindPage(anim, record);
	if (page < 0)
	{
		return;
	}
	const size_t pageStart = FirstPageOffset + size_t(page) * PageSize;
	if (anim->currentPage != page)
	{
		anim->currentPage = uint16_t(page);
		anim->currentPageDescriptor = anim->fileData + DescriptorOffset + size_t(page) * DescriptorSize;
		anim->currentSizeTable = pageStart + PageHeaderSize <= anim->fileLength ? anim->fileData + pageStart + PageHeaderSize : nullptr;
	}
	const int first = U16(anim->currentPageDescriptor);
	const size_t recordsInPage = U16(anim->currentPageDescriptor + 2);
	const size_t pageBytes = U16(anim->currentPageDescriptor + 4);
	const size_t pageEnd = pageStart + PageSize < anim->fileLength ? pageStart + PageSize : anim->fileLength;
	const size_t sizeTable = pageStart + PageHeaderSize;
	if (anim->currentSizeTable == nullptr || sizeTable + recordsInPage * 2 > pageEnd)
	{
		return;
	}
	size_t offset = 0;
	for (int i = first; i < record; i++)
	{
		offset += U16(anim->currentSizeTable + size_t(i - first) * 2);
	}
	if (offset >= pageBytes)
	{
		return;
	}
	RecordStream stream{ anim->fileData, sizeTable + recordsInPage * 2 + offset, pageEnd };
	if (!stream.Has(4))
	{
		return;
	}
	if (stream.data[stream.position + 1] != 0)
	{
		const size_t extra = U16(stream.data + stream.position + 2);
		stream.position += extra + (extra & 1);
	}
	stream.position += 4;
	PlayRecord(anim, stream);
}
} // namespace

int ANIM_LoadAnim(anim_t* anim, const uint8_t* data, size_t length)
{
	if (data == nullptr || length < MinimumLength || memcmp(data, "LPF ", 4) != 0)
	{
		return -1;
	}
	anim->header = data;
	anim->fileData = data;
	anim->fileLength = length;
	if (RecordCount(anim) < 1)
	{
		return -1;
	}
	anim->currentPage = 0xFFFF;
	anim->currentFrame = -1;
	// The descriptors start at 1280, so that is where the table's length
	// counts from.
	if (length < DescriptorOffset + DescriptorSize * U16(data + 6))
	{
		return -2;
	}
	// A short file keeps the colours it does not hold black.
	memset(anim->palette, 0, sizeof(anim->palette));
	for (int i = 0; i < 256; i++)
	{
		const size_t at = PaletteOffset + size_t(i) * 4;
		if (at + 3 > length)
		{
			break;
		}
		anim->palette[i * 3] = data[at + 2];
		anim->palette[i * 3 + 1] = data[at + 1];
		anim->palette[i * 3 + 2] = data[at];
	}
	anim->pageDescriptors = length >= DescriptorOffset ? data + DescriptorOffset : nullptr;
	return 0;
}

uint8_t* ANIM_DrawFrame(anim_t* anim, int frame)
{
	int record = anim->currentFrame;
	if (anim->currentFrame < 0 || anim->currentFrame > frame)
	{
		// Records are deltas: an earlier frame is rebuilt from the start.
		memset(anim->image, 0, sizeof(anim->image));
		record = 0;
	}
	const int records = RecordCount(anim);
	for (; record < frame && record < records; record++)
	{
		ApplyRecord(anim, record);
	}
	anim->currentFrame = frame;
	return anim->image;
}
