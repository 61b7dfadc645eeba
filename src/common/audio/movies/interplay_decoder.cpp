#include "common/audio/movies/interplay_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/audio/movies/little_endian.h"
#include "utility/printf.h"

namespace
{

constexpr char Signature[20] = { 'I', 'n', 't', 'e', 'r', 'p', 'l', 'a', 'y', ' ', 'M', 'V', 'E', ' ', 'F', 'i', 'l', 'e',
	0x1A, 0x00 };
constexpr uint32_t MaxMveSide = 4096;
// A payload holds at most a chunk (16-bit size), so no audio payload decodes
// to more samples than this; a larger buffer request would only waste memory.
constexpr uint32_t MaxSampleBuffer = 0x20000;

const int16_t AudioDeltas[256] = {
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
	16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
	32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 47, 51, 56, 61,
	66, 72, 79, 86, 94, 102, 112, 122, 133, 145, 158, 173, 189, 206, 225, 245,
	267, 292, 318, 348, 379, 414, 452, 493, 538, 587, 640, 699, 763, 832, 908, 991,
	1081, 1180, 1288, 1405, 1534, 1673, 1826, 1993, 2175, 2373, 2590, 2826, 3084, 3365, 3672, 4008,
	4373, 4772, 5208, 5683, 6202, 6767, 7385, 8059, 8794, 9597, 10472, 11428, 12471, 13609, 14851, 16206,
	17685, 19298, 21060, 22981, 25078, 27367, 29864, 32589, -29973, -26728, -23186, -19322, -15105, -10503, -5481, -1,
	1, 1, 5481, 10503, 15105, 19322, 23186, 26728, 29973, -32589, -29864, -27367, -25078, -22981, -21060, -19298,
	-17685, -16206, -14851, -13609, -12471, -11428, -10472, -9597, -8794, -8059, -7385, -6767, -6202, -5683, -5208, -4772,
	-4373, -4008, -3672, -3365, -3084, -2826, -2590, -2373, -2175, -1993, -1826, -1673, -1534, -1405, -1288, -1180,
	-1081, -991, -908, -832, -763, -699, -640, -587, -538, -493, -452, -414, -379, -348, -318, -292,
	-267, -245, -225, -206, -189, -173, -158, -145, -133, -122, -112, -102, -94, -86, -79, -72,
	-66, -61, -56, -51, -47, -43, -42, -41, -40, -39, -38, -37, -36, -35, -34, -33,
	-32, -31, -30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19, -18, -17,
	-16, -15, -14, -13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1,
};

void ReadError()
{
	Printf("\x1cGInterplayDecoder: could not read from file (EOF?)\n");
}

// The video data of one frame: a read past its end yields zeros and marks the
// stream, and the frame is abandoned after the block.
struct VideoStream
{
	const uint8_t* position;
	const uint8_t* end;
	bool overrun = false;

	uint8_t Byte()
	{
		if (position >= end)
		{
			overrun = true;
			return 0;
		}
		return *position++;
	}
	uint64_t Bits(int bytes)
	{
		uint64_t value = 0;
		for (int i = 0; i < bytes; i++)
		{
			value |= uint64_t(Byte()) << (8 * i);
		}
		return value;
	}
};

// One 8×8 block of the frame being built.
struct Block
{
	uint8_t* pixels;
	int stride;

	uint8_t& At(int x, int y) { return pixels[y * stride + x]; }
	void Fill(int x0, int y0, int w, int h, uint8_t colour)
	{
		for (int y = y0; y < y0 + h; y++)
		{
			memset(&At(x0, y), colour, size_t(w));
		}
	}
};

}

InterplayDecoder::InterplayDecoder(bool soundEnabled) : audioEnabled(soundEnabled)
{
}

InterplayDecoder::~InterplayDecoder()
{
	Close();
}

const uint8_t* InterplayDecoder::GetShownFrame() const
{
	// The buffers are swapped after a frame is shown.
	return frames[previousFrame].empty() ? nullptr : frames[previousFrame].data();
}

void InterplayDecoder::Close()
{
	playing = false;
	std::lock_guard<std::mutex> lock(queueLock);
	reader.Close();
	decodingMap.clear();
	decodingMap.shrink_to_fit();
	for (auto& frame : frames)
	{
		frame.clear();
		frame.shrink_to_fit();
	}
	videoQueue.clear();
	audioQueue.clear();
}

void InterplayDecoder::DisableAudio()
{
	if (audioEnabled)
	{
		std::lock_guard<std::mutex> lock(queueLock);
		audioEnabled = false;
		audioQueue.clear();
	}
}

bool InterplayDecoder::Open(FileSys::FileReader& fileReader)
{
	char signature[20];
	if (fileReader.Read(signature, 20) != 20 || memcmp(signature, Signature, 20) != 0)
	{
		Printf("\x1cGInterplayDecoder: Unknown MVE signature\n ");
		return false;
	}
	fileReader.Seek(6, SEEK_CUR);
	reader = std::move(fileReader);

	std::lock_guard<std::mutex> lock(queueLock);
	if (ProcessNextChunk() != CHUNK_INIT_VIDEO)
	{
		Printf("\x1cGInterplayDecoder: First chunk not CHUNK_INIT_VIDEO\n");
		return false;
	}
	uint8_t header[4];
	if (reader.Read(header, 4) != 4)
	{
		ReadError();
		return false;
	}
	reader.Seek(-4, SEEK_CUR);
	if (MovieLe16(header + 2) == CHUNK_VIDEO)
	{
		audioEnabled = false;
	}
	else if (audioEnabled)
	{
		if (ProcessNextChunk() != CHUNK_INIT_AUDIO)
		{
			Printf("\x1cGInterplayDecoder: Second non-video chunk not CHUNK_INIT_AUDIO\n");
			return false;
		}
		audioEnabled = sampleRate != 0;
	}
	playing = true;
	return true;
}

void InterplayDecoder::QueueVideo(bool show)
{
	VideoRecord record;
	record.show = show;
	record.paletteStart = collected.paletteStart;
	record.paletteCount = collected.palette != nullptr ? collected.paletteCount : 0;
	record.mapSize = collected.map != nullptr ? collected.mapSize : 0;
	record.videoSize = collected.video != nullptr ? collected.videoSize : 0;
	record.data.reserve(size_t(record.paletteCount) * 3 + record.mapSize + record.videoSize);
	if (record.paletteCount != 0)
	{
		record.data.insert(record.data.end(), collected.palette, collected.palette + size_t(record.paletteCount) * 3);
	}
	if (record.mapSize != 0)
	{
		record.data.insert(record.data.end(), collected.map, collected.map + record.mapSize);
	}
	if (record.videoSize != 0)
	{
		record.data.insert(record.data.end(), collected.video, collected.video + record.videoSize);
	}
	videoQueue.push_back(std::move(record));
	collected = Collected();
}

uint16_t InterplayDecoder::ProcessNextChunk()
{
	uint8_t header[4];
	if (reader.Read(header, 4) != 4)
	{
		ReadError();
		return ChunkNoHeader;
	}
	const uint32_t chunkSize = MovieLe16(header);
	const uint16_t chunkType = MovieLe16(header + 2);
	chunkBuffer.resize(chunkSize);
	if (chunkSize != 0 && reader.Read(chunkBuffer.data(), chunkSize) != int64_t(chunkSize))
	{
		ReadError();
		return ChunkError;
	}
	collected = Collected();
	uint32_t position = 0;
	while (position < chunkSize)
	{
		if (chunkSize - position < 4)
		{
			Printf("\x1cGInterplayDecoder: opcode size too small\n");
			return ChunkError;
		}
		const uint8_t* opcode = chunkBuffer.data() + position;
		const uint32_t length = MovieLe16(opcode);
		position += 4;
		if (length > chunkSize - position)
		{
			Printf("\x1cGInterplayDecoder: opcode size too large for chunk\n");
			return ChunkError;
		}
		uint32_t advance = length;
		if (!HandleOpcode(opcode[2], opcode[3], opcode + 4, length, advance))
		{
			return ChunkError;
		}
		position += advance;
	}
	if (chunkType <= CHUNK_VIDEO && collected.Any())
	{
		QueueVideo(false);
	}
	return chunkType;
}

bool InterplayDecoder::HandleOpcode(uint8_t type, uint8_t version, const uint8_t* payload, uint32_t length,
	uint32_t& advance)
{
	switch (type)
	{
	case 2:
		if (length < 6)
		{
			return false;
		}
		timerRate = MovieLe32(payload);
		timerSubdivision = MovieLe16(payload + 4);
		nsPerFrame = uint64_t(timerRate) * timerSubdivision * 1000;
		// The stored format continues after the fields, whatever the length.
		advance = 6;
		return true;

	case 3:
	{
		const uint32_t fieldsEnd = version == 0 ? 8 : 10;
		if (length < fieldsEnd)
		{
			return false;
		}
		const uint8_t flags = payload[2];
		sampleRate = MovieLe16(payload + 4);
		const uint32_t bufferLength = version == 0 ? MovieLe16(payload + 6) : MovieLe32(payload + 6);
		channels = (flags & 1) ? 2 : 1;
		bits = (flags & 2) ? 16 : 8;
		compressed = version >= 1 && (flags & 4) ? 1 : 0;
		requestedSamples = std::min(bufferLength / (bits / 8), MaxSampleBuffer);
		advance = fieldsEnd;
		return true;
	}

	case 5:
	{
		if (length < 4)
		{
			return false;
		}
		const uint32_t newWidth = uint32_t(MovieLe16(payload)) * 8;
		const uint32_t newHeight = uint32_t(MovieLe16(payload + 2)) * 8;
		if (newWidth == 0 || newHeight == 0 || newWidth > MaxMveSide || newHeight > MaxMveSide)
		{
			return false;
		}
		width = newWidth;
		height = newHeight;
		VideoRecord record;
		record.newWidth = newWidth;
		record.newHeight = newHeight;
		videoQueue.push_back(std::move(record));
		return true;
	}

	case 7:
		QueueVideo(true);
		return true;

	case 8:
		if (length < 6)
		{
			return false;
		}
		if ((MovieLe16(payload + 2) & 1) && audioEnabled)
		{
			audioQueue.push_back(AudioPacket { std::vector<uint8_t>(payload + 6, payload + length) });
		}
		return true;

	case 11:
		Printf("InterplayDecoder: Create gradient not supported.\n");
		return true;

	case 12:
	{
		if (length < 4 || length > 772)
		{
			Printf("set_palette opcode with invalid size\n");
			return false;
		}
		const int start = MovieLe16(payload);
		const int count = MovieLe16(payload + 2);
		if (start > 255 || start + count > 256)
		{
			Printf("set_palette indices out of range (%d -> %d)\n", start, start + count - 1);
			return false;
		}
		if (int(length) - 4 < count * 3)
		{
			Printf("set_palette opcode too small (%d < %d)\n", int(length) - 4, count * 3);
			return false;
		}
		collected.palette = payload + 4;
		collected.paletteStart = uint16_t(start);
		collected.paletteCount = uint16_t(count);
		return true;
	}

	case 13:
		Printf("InterplayDecoder: Set palette compressed not supported.\n");
		return true;

	case 15:
		collected.map = payload;
		collected.mapSize = length;
		return true;

	case 17:
		collected.video = payload;
		collected.videoSize = length;
		return true;

	default:
		if (type > 21)
		{
			Printf("InterplayDecoder: Unknown opcode (0x%x v%d, %d bytes).\n", type, version, int(length));
		}
		return true;
	}
}

template<class Queue>
bool InterplayDecoder::FillQueue(const Queue& queue)
{
	while (queue.empty() && playing)
	{
		if (ProcessNextChunk() > CHUNK_VIDEO)
		{
			playing = false;
		}
	}
	return !queue.empty();
}

bool InterplayDecoder::RunFrame(uint64_t clock)
{
	if (clock < nextFrameTime)
	{
		return true;
	}
	nextFrameTime += nsPerFrame;
	for (;;)
	{
		VideoRecord record;
		{
			std::lock_guard<std::mutex> lock(queueLock);
			if (!FillQueue(videoQueue))
			{
				return false;
			}
			record = std::move(videoQueue.front());
			videoQueue.pop_front();
		}
		if (!ApplyRecord(record))
		{
			playing = false;
			return false;
		}
		if (record.show)
		{
			break;
		}
	}
	if (frames[currentFrame].empty())
	{
		// A frame shown before the video set-up has nothing to show.
		playing = false;
		return false;
	}
	animTextures.SetFrame(palette, frames[currentFrame].data());
	frameNumber++;
	std::swap(currentFrame, previousFrame);
	return true;
}

bool InterplayDecoder::ApplyRecord(VideoRecord& record)
{
	if (record.newWidth != 0)
	{
		for (auto& frame : frames)
		{
			frame.assign(size_t(record.newWidth) * record.newHeight, 0);
		}
		animTextures.SetSize(AnimFrame_Paletted, int(record.newWidth), int(record.newHeight));
		return true;
	}
	const uint8_t* data = record.data.data();
	for (int i = 0; i < record.paletteCount; i++)
	{
		for (int c = 0; c < 3; c++)
		{
			const int value = data[i * 3 + c];
			palette[(record.paletteStart + i) * 3 + c] = uint8_t(((value * 4) & 0xFF) | ((value / 16) & 3));
		}
	}
	data += size_t(record.paletteCount) * 3;
	if (record.mapSize != 0)
	{
		decodingMap.assign(data, data + record.mapSize);
		data += record.mapSize;
	}
	if (record.videoSize != 0 && !decodingMap.empty())
	{
		return DecodeFrame(data, record.videoSize);
	}
	return true;
}

namespace
{

// Copies a block from a frame at a linear offset; false when the source does
// not lie wholly inside the frame.
bool CopyBlock(uint8_t* target, const uint8_t* frameStart, size_t frameSize, const uint8_t* source, int stride)
{
	const ptrdiff_t start = source - frameStart;
	if (start < 0 || size_t(start) + size_t(7) * size_t(stride) + 8 > frameSize)
	{
		return false;
	}
	for (int y = 0; y < 8; y++)
	{
		memmove(target + y * stride, source + y * stride, 8);
	}
	return true;
}

// The 2-bit choices of code 9 and 10, least significant first.
struct Choices
{
	uint64_t bits;
	uint8_t Next(const uint8_t* colours)
	{
		const uint8_t colour = colours[bits & 3];
		bits >>= 2;
		return colour;
	}
};

void FourColourQuadrant(Block& block, int x0, int y0, const uint8_t* colours, Choices choices)
{
	for (int y = 0; y < 4; y++)
	{
		for (int x = 0; x < 4; x++)
		{
			block.At(x0 + x, y0 + y) = choices.Next(colours);
		}
	}
}

void FourColourHalf(Block& block, bool leftRight, int half, const uint8_t* colours, Choices choices)
{
	const int x0 = leftRight ? half * 4 : 0, y0 = leftRight ? 0 : half * 4;
	const int w = leftRight ? 4 : 8, h = leftRight ? 8 : 4;
	for (int y = 0; y < h; y++)
	{
		for (int x = 0; x < w; x++)
		{
			block.At(x0 + x, y0 + y) = choices.Next(colours);
		}
	}
}

}

bool InterplayDecoder::DecodeFrame(const uint8_t* video, uint32_t size)
{
	if (size < 14 || frames[currentFrame].empty())
	{
		return false;
	}
	const int stride = int(width);
	const int blocksWide = int(width / 8), blocksHigh = int(height / 8);
	const size_t blockCount = size_t(blocksWide) * size_t(blocksHigh);
	if (decodingMap.size() < (blockCount + 1) / 2)
	{
		return false;
	}
	uint8_t* current = frames[currentFrame].data();
	const uint8_t* previous = frames[previousFrame].data();
	const size_t frameSize = frames[currentFrame].size();
	VideoStream stream { video + 14, video + size };

	for (size_t n = 0; n < blockCount; n++)
	{
		const int bx = int(n % size_t(blocksWide)), by = int(n / size_t(blocksWide));
		const size_t offset = size_t(by) * 8 * size_t(stride) + size_t(bx) * 8;
		Block block { current + offset, stride };
		const uint8_t code = (n & 1) ? (decodingMap[n / 2] >> 4) : (decodingMap[n / 2] & 15);
		bool copied = true;
		switch (code)
		{
		case 0:
			copied = CopyBlock(block.pixels, previous, frameSize, previous + offset, stride);
			break;
		case 1:
		case 6:
			break;
		case 2:
		case 3:
		{
			const int b = stream.Byte();
			int x, y;
			if (b < 56)
			{
				x = 8 + b % 7;
				y = b / 7;
			}
			else
			{
				x = -14 + (b - 56) % 29;
				y = 8 + (b - 56) / 29;
			}
			if (code == 3)
			{
				x = -x;
				y = -y;
			}
			copied = CopyBlock(block.pixels, current, frameSize, current + ptrdiff_t(offset) + y * stride + x, stride);
			break;
		}
		case 4:
		case 5:
		{
			int x, y;
			if (code == 4)
			{
				const int b = stream.Byte();
				x = (b & 15) - 8;
				y = (b >> 4) - 8;
			}
			else
			{
				x = int8_t(stream.Byte());
				y = int8_t(stream.Byte());
			}
			copied = CopyBlock(block.pixels, previous, frameSize, previous + ptrdiff_t(offset) + y * stride + x, stride);
			break;
		}
		case 7:
		{
			const uint8_t p[2] = { stream.Byte(), stream.Byte() };
			if (p[0] <= p[1])
			{
				for (int y = 0; y < 8; y++)
				{
					uint8_t mask = stream.Byte();
					for (int x = 0; x < 8; x++, mask >>= 1)
					{
						block.At(x, y) = p[mask & 1];
					}
				}
			}
			else
			{
				uint32_t mask = uint32_t(stream.Bits(2));
				for (int y = 0; y < 8; y += 2)
				{
					for (int x = 0; x < 8; x += 2, mask >>= 1)
					{
						block.Fill(x, y, 2, 2, p[mask & 1]);
					}
				}
			}
			break;
		}
		case 8:
		{
			uint8_t p[2] = { stream.Byte(), stream.Byte() };
			if (p[0] <= p[1])
			{
				static const int quadrantX[4] = { 0, 0, 4, 4 }, quadrantY[4] = { 0, 4, 0, 4 };
				for (int q = 0; q < 4; q++)
				{
					if (q > 0)
					{
						p[0] = stream.Byte();
						p[1] = stream.Byte();
					}
					uint32_t mask = uint32_t(stream.Bits(2));
					for (int y = 0; y < 4; y++)
					{
						for (int x = 0; x < 4; x++, mask >>= 1)
						{
							block.At(quadrantX[q] + x, quadrantY[q] + y) = p[mask & 1];
						}
					}
				}
			}
			else
			{
				uint32_t mask = uint32_t(stream.Bits(4));
				const uint8_t p2 = stream.Byte(), p3 = stream.Byte();
				const bool topBottom = p2 > p3;
				for (int half = 0; half < 2; half++)
				{
					if (half == 1)
					{
						p[0] = p2;
						p[1] = p3;
						mask = uint32_t(stream.Bits(4));
					}
					const int x0 = topBottom ? 0 : half * 4, y0 = topBottom ? half * 4 : 0;
					const int w = topBottom ? 8 : 4, h = topBottom ? 4 : 8;
					for (int y = 0; y < h; y++)
					{
						for (int x = 0; x < w; x++, mask >>= 1)
						{
							block.At(x0 + x, y0 + y) = p[mask & 1];
						}
					}
				}
			}
			break;
		}
		case 9:
		{
			uint8_t p[4];
			for (uint8_t& colour : p)
			{
				colour = stream.Byte();
			}
			if (p[0] <= p[1] && p[2] <= p[3])
			{
				for (int y = 0; y < 8; y++)
				{
					Choices choices { stream.Bits(2) };
					for (int x = 0; x < 8; x++)
					{
						block.At(x, y) = choices.Next(p);
					}
				}
			}
			else if (p[0] <= p[1])
			{
				Choices choices { stream.Bits(4) };
				for (int y = 0; y < 8; y += 2)
				{
					for (int x = 0; x < 8; x += 2)
					{
						block.Fill(x, y, 2, 2, choices.Next(p));
					}
				}
			}
			else if (p[2] <= p[3])
			{
				Choices choices { stream.Bits(8) };
				for (int y = 0; y < 8; y++)
				{
					for (int x = 0; x < 8; x += 2)
					{
						block.Fill(x, y, 2, 1, choices.Next(p));
					}
				}
			}
			else
			{
				Choices choices { stream.Bits(8) };
				for (int y = 0; y < 8; y += 2)
				{
					for (int x = 0; x < 8; x++)
					{
						block.Fill(x, y, 1, 2, choices.Next(p));
					}
				}
			}
			break;
		}
		case 10:
		{
			uint8_t p[8];
			for (int i = 0; i < 4; i++)
			{
				p[i] = stream.Byte();
			}
			if (p[0] <= p[1])
			{
				static const int quadrantX[4] = { 0, 0, 4, 4 }, quadrantY[4] = { 0, 4, 0, 4 };
				for (int q = 0; q < 4; q++)
				{
					if (q > 0)
					{
						for (int i = 0; i < 4; i++)
						{
							p[i] = stream.Byte();
						}
					}
					FourColourQuadrant(block, quadrantX[q], quadrantY[q], p, Choices { stream.Bits(4) });
				}
			}
			else
			{
				const uint64_t first = stream.Bits(8);
				for (int i = 4; i < 8; i++)
				{
					p[i] = stream.Byte();
				}
				const bool leftRight = p[4] <= p[5];
				FourColourHalf(block, leftRight, 0, p, Choices { first });
				FourColourHalf(block, leftRight, 1, p + 4, Choices { stream.Bits(8) });
			}
			break;
		}
		case 11:
			for (int y = 0; y < 8; y++)
			{
				for (int x = 0; x < 8; x++)
				{
					block.At(x, y) = stream.Byte();
				}
			}
			break;
		case 12:
			for (int y = 0; y < 8; y += 2)
			{
				for (int x = 0; x < 8; x += 2)
				{
					block.Fill(x, y, 2, 2, stream.Byte());
				}
			}
			break;
		case 13:
		{
			const uint8_t topLeft = stream.Byte(), topRight = stream.Byte();
			const uint8_t bottomLeft = stream.Byte(), bottomRight = stream.Byte();
			block.Fill(0, 0, 4, 4, topLeft);
			block.Fill(4, 0, 4, 4, topRight);
			block.Fill(0, 4, 4, 4, bottomLeft);
			block.Fill(4, 4, 4, 4, bottomRight);
			break;
		}
		case 14:
			block.Fill(0, 0, 8, 8, stream.Byte());
			break;
		case 15:
		{
			const uint8_t p[2] = { stream.Byte(), stream.Byte() };
			for (int y = 0; y < 8; y++)
			{
				for (int x = 0; x < 8; x++)
				{
					block.At(x, y) = p[(x + y) & 1];
				}
			}
			break;
		}
		}
		if (!copied || stream.overrun)
		{
			return false;
		}
	}
	return true;
}

void InterplayDecoder::DecodeAudio(const AudioPacket& packet, int packetChannels, int packetBits, bool packetCompressed)
{
	const uint8_t* data = packet.data.data();
	const size_t size = packet.data.size();
	const size_t capacity = sampleBuffer.size();
	size_t out = 0;
	// Samples past the buffer the set-up asked for are dropped.
	auto put = [&](int sample) {
		if (out < capacity)
		{
			sampleBuffer[out++] = int16_t(sample);
		}
	};
	if (packetCompressed)
	{
		int values[2] = {};
		size_t position = 0;
		for (int c = 0; c < packetChannels && position + 2 <= size; c++)
		{
			values[c] = int16_t(MovieLe16(data + position));
			position += 2;
			put(values[c]);
		}
		size_t end = size;
		if (packetChannels == 2 && ((end - position) & 1))
		{
			end--;
		}
		for (int c = 0; position < end; position++, c ^= (packetChannels - 1))
		{
			values[c] = std::clamp(values[c] + AudioDeltas[data[position]], -32768, 32767);
			put(values[c]);
		}
	}
	else if (packetBits == 8)
	{
		for (size_t i = 0; i < size; i++)
		{
			put(int16_t(uint16_t((data[i] << 8) ^ 0x8000)));
		}
	}
	else
	{
		for (size_t i = 0; i + 2 <= size; i += 2)
		{
			put(int16_t(MovieLe16(data + i)));
		}
	}
	samplesDecoded = int(out);
	samplesRead = 0;
}

bool InterplayDecoder::FillSamples(void* buffer, int bytes)
{
	if (bytes <= 0)
	{
		return true;
	}
	int16_t* output = static_cast<int16_t*>(buffer);
	const int wanted = bytes / 2;
	int filled = 0;
	while (filled < wanted)
	{
		if (samplesRead < samplesDecoded)
		{
			const int count = std::min(wanted - filled, samplesDecoded - samplesRead);
			memcpy(output + filled, sampleBuffer.data() + samplesRead, size_t(count) * 2);
			filled += count;
			samplesRead += count;
			continue;
		}
		samplesRead = samplesDecoded = 0;
		AudioPacket packet;
		int packetChannels, packetBits;
		bool packetCompressed;
		{
			std::lock_guard<std::mutex> lock(queueLock);
			if (!audioEnabled || !FillQueue(audioQueue))
			{
				break;
			}
			packet = std::move(audioQueue.front());
			audioQueue.pop_front();
			packetChannels = channels;
			packetBits = bits;
			packetCompressed = compressed != 0;
			if (sampleBuffer.size() != requestedSamples)
			{
				sampleBuffer.assign(requestedSamples, 0);
			}
		}
		DecodeAudio(packet, packetChannels, packetBits, packetCompressed);
	}
	if (filled == 0)
	{
		return false;
	}
	if (filled < wanted)
	{
		memset(output + filled, 0, size_t(bytes) - size_t(filled) * 2);
	}
	return true;
}
