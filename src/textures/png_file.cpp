#include "textures/png_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <zlib.h>

CUSTOM_CVAR(Int, png_level, 5, Archived | GlobalSection)
{
	if (self < 0)
	{
		self = 0;
	}
	else if (self > 9)
	{
		self = 9;
	}
}
CVAR(Float, png_gamma, 0.f, Archived | GlobalSection)

namespace
{

constexpr uint8_t PNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t ID_tEXt = PNGChunkId('t', 'E', 'X', 't');

// Compressed data goes out in IDAT chunks of this size, so the writer never
// holds the whole stream.
constexpr unsigned IDATChunkSize = 32768;
// Compressed data is read in pieces of this size for the same reason.
constexpr unsigned IDATReadPiece = 32768;
// tEXt keywords are at most 79 characters.
constexpr size_t MaxKeywordLength = 79;

void PutBE32(uint8_t* to, uint32_t value)
{
	to[0] = uint8_t(value >> 24);
	to[1] = uint8_t(value >> 16);
	to[2] = uint8_t(value >> 8);
	to[3] = uint8_t(value);
}

uint32_t GetBE32(const uint8_t* from)
{
	return (uint32_t(from[0]) << 24) | (uint32_t(from[1]) << 16) | (uint32_t(from[2]) << 8) | uint32_t(from[3]);
}

void PutChunkId(uint8_t* to, uint32_t id)
{
	to[0] = uint8_t(id);
	to[1] = uint8_t(id >> 8);
	to[2] = uint8_t(id >> 16);
	to[3] = uint8_t(id >> 24);
}

// Fills a chunk laid out as length, type, data (already in place) and CRC.
void MakeChunk(uint8_t* chunk, uint32_t id, uint32_t length)
{
	PutBE32(chunk, length);
	PutChunkId(chunk + 4, id);
	uint32_t crc = uint32_t(crc32(0L, chunk + 4, uInt(length + 4)));
	PutBE32(chunk + 8 + length, crc);
}

bool WriteAll(FileSys::FileWriter* file, const void* data, uint64_t length)
{
	return file->Write(data, length) == length;
}

bool WriteIDAT(FileSys::FileWriter* file, const uint8_t* data, uint32_t length)
{
	return M_AppendPNGChunk(file, ID_IDAT, data, length);
}

}

PNGHandle::PNGHandle(FileSys::FileReader& file) : File(std::move(file)) {}

PNGHandle::~PNGHandle()
{
	for (char* text : TextChunks)
	{
		delete[] text;
	}
}

bool M_CreatePNG(FileSys::FileWriter* file, const uint8_t* buffer, const PalEntry* palette, ESSType type, int width,
	int height, int pitch, float gamma)
{
	uint8_t header[8 + 25 + 16 + 780];
	memcpy(header, PNGSignature, 8);

	uint8_t* ihdr = header + 8;
	PutBE32(ihdr + 8, uint32_t(width));
	PutBE32(ihdr + 12, uint32_t(height));
	ihdr[16] = 8;
	ihdr[17] = type == SST_Paletted ? 3 : 2;
	ihdr[18] = 0;
	ihdr[19] = 0;
	ihdr[20] = 0;
	MakeChunk(ihdr, ID_IHDR, 13);

	uint8_t* gama = ihdr + 25;
	double g = png_gamma != 0.f ? double(float(png_gamma)) : double(gamma);
	PutBE32(gama + 8, uint32_t(int64_t(g * 45454.5)));
	MakeChunk(gama, PNGChunkId('g', 'A', 'M', 'A'), 4);

	size_t headerSize = 8 + 25 + 16;
	if (type == SST_Paletted)
	{
		uint8_t* plte = gama + 16;
		for (int i = 0; i < 256; ++i)
		{
			plte[8 + i * 3] = palette[i].r;
			plte[8 + i * 3 + 1] = palette[i].g;
			plte[8 + i * 3 + 2] = palette[i].b;
		}
		MakeChunk(plte, PNGChunkId('P', 'L', 'T', 'E'), 768);
		headerSize += 780;
	}

	if (!WriteAll(file, header, headerSize))
	{
		return false;
	}
	return M_SaveBitmap(buffer, type, width, height, pitch, file);
}

bool M_CreateDummyPNG(FileSys::FileWriter* file)
{
	static const uint8_t dummy[55] = {
		0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
		0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0x3A, 0x7E, 0x9B, 0x55,
		0, 0, 0, 10, 'I', 'D', 'A', 'T', 0x68, 0xDE, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x9F, 0x65,
		0x0E, 0x18,
	};
	return WriteAll(file, dummy, sizeof(dummy));
}

bool M_AppendPNGChunk(FileSys::FileWriter* file, uint32_t chunkType, const uint8_t* data, uint32_t length)
{
	uint8_t head[8];
	PutBE32(head, length);
	PutChunkId(head + 4, chunkType);
	uLong crc = crc32(0L, head + 4, 4);
	if (length > 0)
	{
		crc = crc32(crc, data, uInt(length));
	}
	uint8_t tail[4];
	PutBE32(tail, uint32_t(crc));
	if (!WriteAll(file, head, 8))
	{
		return false;
	}
	if (length > 0 && !WriteAll(file, data, length))
	{
		return false;
	}
	return WriteAll(file, tail, 4);
}

bool M_AppendPNGText(FileSys::FileWriter* file, const char* keyword, const char* text)
{
	size_t keywordLength = std::min(strlen(keyword), MaxKeywordLength);
	size_t textLength = strlen(text);
	std::vector<uint8_t> data(keywordLength + 1 + textLength);
	memcpy(data.data(), keyword, keywordLength);
	data[keywordLength] = 0;
	memcpy(data.data() + keywordLength + 1, text, textLength);
	return M_AppendPNGChunk(file, ID_tEXt, data.data(), uint32_t(data.size()));
}

bool M_FinishPNG(FileSys::FileWriter* file)
{
	static const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
	return WriteAll(file, iend, sizeof(iend));
}

bool M_SaveBitmap(const uint8_t* from, ESSType type, int width, int height, int pitch, FileSys::FileWriter* file)
{
	std::vector<uint8_t> row(size_t(width) * 3 + 1);
	std::vector<uint8_t> output(IDATChunkSize);
	z_stream stream = {};
	if (deflateInit(&stream, int(png_level)) != Z_OK)
	{
		return false;
	}
	stream.next_out = output.data();
	stream.avail_out = IDATChunkSize;

	bool ok = true;
	// Filter type 0 (None) for every row: cheap, and screenshots compress
	// well enough without a filter search.
	row[0] = 0;
	for (int y = 0; y < height && ok; ++y)
	{
		const uint8_t* source = from + ptrdiff_t(y) * pitch;
		size_t rowBytes;
		switch (type)
		{
		case SST_Paletted:
			rowBytes = size_t(width);
			memcpy(&row[1], source, rowBytes);
			break;
		case SST_RGB:
			rowBytes = size_t(width) * 3;
			memcpy(&row[1], source, rowBytes);
			break;
		case SST_BGRA:
		default:
			rowBytes = size_t(width) * 3;
			for (int x = 0; x < width; ++x)
			{
				row[1 + x * 3] = source[x * 4 + 2];
				row[1 + x * 3 + 1] = source[x * 4 + 1];
				row[1 + x * 3 + 2] = source[x * 4];
			}
			break;
		}
		stream.next_in = row.data();
		stream.avail_in = uInt(rowBytes + 1);
		int flush = y == height - 1 ? Z_FINISH : Z_NO_FLUSH;
		while (stream.avail_in > 0)
		{
			int result = deflate(&stream, flush);
			if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
			{
				ok = false;
				break;
			}
			if (stream.avail_out == 0)
			{
				if (!WriteIDAT(file, output.data(), IDATChunkSize))
				{
					ok = false;
					break;
				}
				stream.next_out = output.data();
				stream.avail_out = IDATChunkSize;
			}
			else if (stream.avail_in > 0 && result == Z_BUF_ERROR)
			{
				ok = false;
				break;
			}
		}
	}
	// Finish the stream (also for a picture without rows).
	while (ok)
	{
		int result = deflate(&stream, Z_FINISH);
		if (result == Z_STREAM_END)
		{
			break;
		}
		if (result != Z_OK && result != Z_BUF_ERROR)
		{
			ok = false;
			break;
		}
		if (stream.avail_out == 0)
		{
			if (!WriteIDAT(file, output.data(), IDATChunkSize))
			{
				ok = false;
				break;
			}
			stream.next_out = output.data();
			stream.avail_out = IDATChunkSize;
		}
		else if (result == Z_BUF_ERROR)
		{
			ok = false;
		}
	}
	deflateEnd(&stream);
	if (!ok)
	{
		return false;
	}
	uint32_t remaining = IDATChunkSize - stream.avail_out;
	if (remaining > 0)
	{
		return WriteIDAT(file, output.data(), remaining);
	}
	return true;
}

PNGHandle* M_VerifyPNG(FileSys::FileReader& reader)
{
	uint8_t head[8];
	if (reader.Read(head, 8) != 8 || memcmp(head, PNGSignature, 8) != 0)
	{
		return nullptr;
	}
	if (reader.Read(head, 8) != 8 || memcmp(head + 4, "IHDR", 4) != 0)
	{
		return nullptr;
	}

	const int64_t fileLength = reader.GetLength();
	auto png = new PNGHandle(reader);
	auto fail = [&]() -> PNGHandle* {
		reader = std::move(png->File);
		delete png;
		return nullptr;
	};

	uint32_t length = GetBE32(head);
	png->Chunks.Push({ID_IHDR, 16, length});
	// Every chunk must lie inside the file: a damaged length must neither
	// send the walk elsewhere nor make the text copy below ask for gigabytes.
	auto fits = [&](int64_t offset, uint32_t dataLength) { return offset + int64_t(dataLength) + 4 <= fileLength; };
	if (!fits(16, length) || png->File.Seek(16 + int64_t(length) + 4, SEEK_SET) != 0)
	{
		return fail();
	}

	bool sawIDAT = false;
	for (;;)
	{
		if (png->File.Read(head, 8) != 8)
		{
			return fail();
		}
		length = GetBE32(head);
		uint32_t id = PNGChunkId(char(head[4]), char(head[5]), char(head[6]), char(head[7]));
		if (id == ID_IDAT)
		{
			sawIDAT = true;
		}
		else if (id == ID_IEND)
		{
			if (length != 0 || !sawIDAT)
			{
				return fail();
			}
			png->ChunkPt = 0;
			return png;
		}
		int64_t offset = png->File.Tell();
		if (!fits(offset, length))
		{
			return fail();
		}
		png->Chunks.Push({id, uint32_t(offset), length});
		int64_t skip = int64_t(length) + 4;
		if (id == ID_tEXt)
		{
			char* text = new char[size_t(length) + 1];
			if (png->File.Read(text, length) != int64_t(length))
			{
				delete[] text;
				return fail();
			}
			text[length] = 0;
			png->TextChunks.Push(text);
			skip = 4;
		}
		if (png->File.Seek(skip, SEEK_CUR) != 0)
		{
			return fail();
		}
	}
}

unsigned int M_FindPNGChunk(PNGHandle* png, uint32_t chunkType)
{
	png->ChunkPt = 0;
	return M_NextPNGChunk(png, chunkType);
}

unsigned int M_NextPNGChunk(PNGHandle* png, uint32_t chunkType)
{
	for (; png->ChunkPt < png->Chunks.Size(); ++png->ChunkPt)
	{
		const PNGHandle::Chunk& chunk = png->Chunks[png->ChunkPt];
		if (chunk.ID == chunkType)
		{
			png->File.Seek(chunk.Offset, SEEK_SET);
			++png->ChunkPt;
			return chunk.Size;
		}
	}
	return 0;
}

namespace
{

// The text after the keyword's zero byte of a stored tEXt copy, or null.
const char* FindPNGText(PNGHandle* png, const char* keyword)
{
	for (const char* chunk : png->TextChunks)
	{
		if (strncmp(keyword, chunk, 80) == 0)
		{
			// The keyword matched up to its terminator, which the chunk holds
			// too, so the text starts right after it.
			size_t keywordLength = std::min(strlen(chunk), size_t(80));
			return chunk + keywordLength + (keywordLength < 80 ? 1 : 0);
		}
	}
	return nullptr;
}

}

char* M_GetPNGText(PNGHandle* png, const char* keyword)
{
	const char* text = FindPNGText(png, keyword);
	if (text == nullptr)
	{
		return nullptr;
	}
	size_t length = strlen(text);
	char* copy = new char[length + 1];
	memcpy(copy, text, length + 1);
	return copy;
}

bool M_GetPNGText(PNGHandle* png, const char* keyword, char* buffer, size_t size)
{
	const char* text = FindPNGText(png, keyword);
	if (text == nullptr)
	{
		return false;
	}
	// Savegame text is outside data: never leave the caller's buffer
	// unterminated.
	if (size > 0)
	{
		size_t length = std::min(strlen(text), size - 1);
		memcpy(buffer, text, length);
		buffer[length] = 0;
	}
	return true;
}

void M_FreePNG(PNGHandle* png)
{
	delete png;
}

namespace
{

uint8_t Paeth(uint8_t left, uint8_t above, uint8_t upperLeft)
{
	int estimate = int(left) + int(above) - int(upperLeft);
	int distanceLeft = std::abs(estimate - int(left));
	int distanceAbove = std::abs(estimate - int(above));
	int distanceUpperLeft = std::abs(estimate - int(upperLeft));
	if (distanceLeft <= distanceAbove && distanceLeft <= distanceUpperLeft)
	{
		return left;
	}
	if (distanceAbove <= distanceUpperLeft)
	{
		return above;
	}
	return upperLeft;
}

void UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t rowBytes, size_t filterStep)
{
	switch (filter)
	{
	case 1:
		for (size_t i = filterStep; i < rowBytes; ++i)
		{
			row[i] = uint8_t(row[i] + row[i - filterStep]);
		}
		break;
	case 2:
		for (size_t i = 0; i < rowBytes; ++i)
		{
			row[i] = uint8_t(row[i] + previous[i]);
		}
		break;
	case 3:
		for (size_t i = 0; i < rowBytes; ++i)
		{
			int left = i >= filterStep ? row[i - filterStep] : 0;
			row[i] = uint8_t(row[i] + ((left + previous[i]) >> 1));
		}
		break;
	case 4:
		for (size_t i = 0; i < rowBytes; ++i)
		{
			uint8_t left = i >= filterStep ? row[i - filterStep] : 0;
			uint8_t upperLeft = i >= filterStep ? previous[i - filterStep] : 0;
			row[i] = uint8_t(row[i] + Paeth(left, previous[i], upperLeft));
		}
		break;
	default:
		// 0 and the values PNG does not define: the row stays as it is.
		break;
	}
}

// Feeds compressed bytes from the IDAT chunks, in pieces, following the chunk
// sequence until a chunk that is not IDAT.
class IDATInput
{
public:
	IDATInput(FileSys::FileReader& file, unsigned int chunkLength) : File(file), ChunkLeft(chunkLength) {}

	// False when no more compressed data follows.
	bool Refill(z_stream& stream)
	{
		while (ChunkLeft == 0)
		{
			if (Finished)
			{
				return false;
			}
			uint8_t next[12];
			if (File.Read(next, 12) != 12 || memcmp(next + 8, "IDAT", 4) != 0)
			{
				Finished = true;
				return false;
			}
			ChunkLeft = GetBE32(next + 4);
		}
		unsigned int piece = std::min(ChunkLeft, IDATReadPiece);
		int64_t got = File.Read(Buffer, piece);
		if (got <= 0)
		{
			Finished = true;
			return false;
		}
		ChunkLeft -= unsigned(got);
		stream.next_in = Buffer;
		stream.avail_in = uInt(got);
		return true;
	}

private:
	FileSys::FileReader& File;
	unsigned int ChunkLeft;
	bool Finished = false;
	uint8_t Buffer[IDATReadPiece];
};

}

bool M_ReadIDAT(FileSys::FileReader& file, uint8_t* buffer, int width, int height, int pitch, uint8_t bitDepth,
	uint8_t colorType, uint8_t interlace, unsigned int chunkLength)
{
	// Adam7 passes 0..6; entry 7 is the single pass of a plain picture.
	static const uint8_t columnShift[8] = {3, 3, 2, 2, 1, 1, 0, 0};
	static const uint8_t rowShift[8] = {3, 3, 3, 2, 2, 1, 1, 0};
	static const uint8_t firstRow[8] = {0, 0, 4, 0, 2, 0, 1, 0};
	static const uint8_t firstColumn[8] = {0, 4, 0, 2, 0, 1, 0, 0};

	if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8)
	{
		return false;
	}
	if (width <= 0 || height <= 0)
	{
		return false;
	}
	size_t bytesPerPixel;
	switch (colorType)
	{
	case 2: bytesPerPixel = 3; break;
	case 4: bytesPerPixel = 2; break;
	case 6: bytesPerPixel = 4; break;
	default: bytesPerPixel = 1; break;
	}
	if (size_t(pitch) < size_t(width) * bytesPerPixel || (bitDepth < 8 && bytesPerPixel != 1))
	{
		return false;
	}
	// The sub-byte filters work on whole bytes.
	const size_t filterStep = bitDepth < 8 ? 1 : bytesPerPixel;
	const size_t fullRowBytes = size_t(width) * bytesPerPixel;
	// Rows are inflated many at a time and unfiltered where they landed:
	// inflating row by row leaves zlib's fast loop at every row's end and
	// costs about half as much again as the inflate itself. The staging
	// buffer holds the previous row, a partial row and at least one new row.
	const size_t stagingSize = std::max<size_t>(size_t(1) << 18, 4 * (fullRowBytes + 1));
	std::vector<uint8_t> staging(stagingSize);
	const std::vector<uint8_t> zeroRow(fullRowBytes + 1);
	std::vector<uint8_t> unpacked(fullRowBytes);
	size_t begin = 0;
	size_t end = 0;
	// The previous row of the pass with its filter byte, or null at a pass's
	// first row (whose previous row counts as zeros).
	uint8_t* previousRow = nullptr;

	z_stream stream = {};
	if (inflateInit(&stream) != Z_OK)
	{
		return false;
	}
	IDATInput input(file, chunkLength);
	bool streamEnded = false;
	bool ok = true;

	// Makes count inflated bytes available at begin; false when the data
	// runs out first (ok false) or the stream ends first (ok stays true).
	auto fill = [&](size_t count) -> bool {
		while (end - begin < count)
		{
			if (streamEnded)
			{
				return false;
			}
			if (stagingSize - end < count)
			{
				uint8_t* keep = previousRow != nullptr ? previousRow : staging.data() + begin;
				const size_t kept = size_t(keep - staging.data());
				memmove(staging.data(), keep, end - kept);
				if (previousRow != nullptr) previousRow = staging.data();
				begin -= kept;
				end -= kept;
			}
			stream.next_out = staging.data() + end;
			stream.avail_out = uInt(stagingSize - end);
			while (stream.avail_out > 0 && end - begin < count)
			{
				if (stream.avail_in == 0 && !input.Refill(stream))
				{
					// The data stops before the picture is complete.
					ok = false;
					return false;
				}
				const int result = inflate(&stream, Z_SYNC_FLUSH);
				end = stagingSize - stream.avail_out;
				if (result == Z_STREAM_END)
				{
					streamEnded = true;
					break;
				}
				if (result != Z_OK && result != Z_BUF_ERROR)
				{
					ok = false;
					return false;
				}
			}
		}
		return true;
	};

	const int firstPass = interlace == 1 ? 0 : 7;
	const int lastPass = interlace == 1 ? 6 : 7;
	bool dataLeft = true;
	for (int pass = firstPass; pass <= lastPass && ok && dataLeft; ++pass)
	{
		if (firstRow[pass] >= height || firstColumn[pass] >= width)
		{
			continue;
		}
		const size_t passWidth = size_t((width - firstColumn[pass] + (1 << columnShift[pass]) - 1) >> columnShift[pass]);
		const int passHeight = (height - firstRow[pass] + (1 << rowShift[pass]) - 1) >> rowShift[pass];
		size_t passBytes;
		switch (bitDepth)
		{
		case 1: passBytes = (passWidth + 7) / 8; break;
		case 2: passBytes = (passWidth + 3) / 4; break;
		case 4: passBytes = (passWidth + 1) / 2; break;
		default: passBytes = passWidth * bytesPerPixel; break;
		}
		previousRow = nullptr;

		for (int passRow = 0; passRow < passHeight; ++passRow)
		{
			if (!fill(passBytes + 1))
			{
				dataLeft = false;
				break;
			}
			uint8_t* current = staging.data() + begin;
			begin += passBytes + 1;
			uint8_t* row = current + 1;
			const uint8_t* above = previousRow != nullptr ? previousRow + 1 : zeroRow.data() + 1;
			UnfilterRow(current[0], row, above, passBytes, filterStep);

			const uint8_t* pixels = row;
			if (bitDepth < 8)
			{
				const int perByte = 8 / bitDepth;
				const int mask = (1 << bitDepth) - 1;
				// Grey levels spread over 0..255; palette indices stay.
				const int scale = colorType == 0 ? 255 / mask : 1;
				for (size_t x = 0; x < passWidth; ++x)
				{
					int shift = 8 - bitDepth * (int(x % perByte) + 1);
					unpacked[x] = uint8_t(((row[x / perByte] >> shift) & mask) * scale);
				}
				pixels = unpacked.data();
			}

			uint8_t* destination =
				buffer + size_t(firstRow[pass] + (passRow << rowShift[pass])) * size_t(pitch);
			if (columnShift[pass] == 0 && firstColumn[pass] == 0)
			{
				memcpy(destination, pixels, passWidth * bytesPerPixel);
			}
			else
			{
				for (size_t x = 0; x < passWidth; ++x)
				{
					size_t column = firstColumn[pass] + (x << columnShift[pass]);
					memcpy(destination + column * bytesPerPixel, pixels + x * bytesPerPixel, bytesPerPixel);
				}
			}
			previousRow = current;
		}
	}
	inflateEnd(&stream);
	return ok;
}
