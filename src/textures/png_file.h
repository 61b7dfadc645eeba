#pragma once
// The engine's PNG container: writing screenshots and savegame pictures
// chunk by chunk, the chunk directory of a PNG being read, and the decoder of
// its image data. Only the compression is zlib's.

#include <cstddef>
#include <cstdint>

#include "console/cvars.h"
#include "filesystem/files.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

// Pixel layout of a picture to be written.
enum ESSType
{
	SST_Paletted = 0,
	// Red, green, blue.
	SST_RGB = 1,
	// Blue, green, red, alpha; the alpha byte is not written.
	SST_BGRA = 2,
};

// A chunk type as its four bytes in file order, read into a little-endian word.
constexpr uint32_t PNGChunkId(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
		(uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t ID_IHDR = PNGChunkId('I', 'H', 'D', 'R');
constexpr uint32_t ID_IDAT = PNGChunkId('I', 'D', 'A', 'T');
constexpr uint32_t ID_IEND = PNGChunkId('I', 'E', 'N', 'D');

struct PNGHandle
{
	struct Chunk
	{
		uint32_t ID;
		uint32_t Offset;
		uint32_t Size;
	};

	FileSys::FileReader File;
	bool bDeleteFilePtr = true;
	TArray<Chunk> Chunks;
	TArray<char*> TextChunks;
	unsigned int ChunkPt = 0;

	PNGHandle(FileSys::FileReader& file);
	~PNGHandle();
	PNGHandle(const PNGHandle&) = delete;
	PNGHandle& operator=(const PNGHandle&) = delete;
};

EXTERN_CVAR(Int, png_level)
EXTERN_CVAR(Float, png_gamma)

// Writers return false when a write came up short or compression failed.
bool M_CreatePNG(FileSys::FileWriter* file, const uint8_t* buffer, const PalEntry* palette, ESSType type, int width,
	int height, int pitch, float gamma);
bool M_SaveBitmap(const uint8_t* from, ESSType type, int width, int height, int pitch, FileSys::FileWriter* file);
// A complete 1 x 1 grey picture without IEND: the savegame picture placeholder.
bool M_CreateDummyPNG(FileSys::FileWriter* file);
bool M_AppendPNGChunk(FileSys::FileWriter* file, uint32_t chunkType, const uint8_t* data, uint32_t length);
bool M_AppendPNGText(FileSys::FileWriter* file, const char* keyword, const char* text);
bool M_FinishPNG(FileSys::FileWriter* file);

// The chunk directory of a complete PNG (IHDR .. empty IEND, at least one
// IDAT); on success the handle has taken the reader over, on failure the
// caller keeps it and gets null.
PNGHandle* M_VerifyPNG(FileSys::FileReader& reader);
// Data length of the first chunk of the type, with the reader at its data;
// 0 when there is none.
unsigned int M_FindPNGChunk(PNGHandle* png, uint32_t chunkType);
unsigned int M_NextPNGChunk(PNGHandle* png, uint32_t chunkType);
// A new[] copy of the text of the first tEXt chunk with the keyword, or null.
char* M_GetPNGText(PNGHandle* png, const char* keyword);
// Copies at most size - 1 bytes and always terminates (nothing when size is 0).
bool M_GetPNGText(PNGHandle* png, const char* keyword, char* buffer, size_t size);
void M_FreePNG(PNGHandle* png);

// Decodes the image data starting at the reader's position (inside the first
// IDAT, chunkLength bytes long) into buffer (height x pitch bytes), in the
// PNG's channel order, bit depths below 8 expanded to one byte per pixel.
// False for bit depths other than 1, 2, 4 and 8 and for damaged data.
bool M_ReadIDAT(FileSys::FileReader& file, uint8_t* buffer, int width, int height, int pitch, uint8_t bitDepth,
	uint8_t colorType, uint8_t interlace, unsigned int chunkLength);
