#include "common/audio/movies/smacker_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/audio/movies/little_endian.h"
#include "filesystem/filesystem.h"
#include "utility/fstring.h"
#include "utility/printf.h"

namespace
{

constexpr uint32_t HeaderSize = 104;
constexpr uint32_t MaxSmkSide = 4096;
// Audio blocks of real movies unpack to some kilobytes, the first (a preload)
// to some hundred; a larger size is damage, and would only cost memory.
constexpr uint32_t MaxUnpackedAudio = 1u << 22;
// Huffman codes of the format are far shorter; the bound keeps a hostile tree
// from recursing deep.
constexpr int MaxTreeDepth = 64;

const uint32_t BlockRuns[64] = {
	1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
	17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
	33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
	49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048,
};

// An 8-bit tree: bit 1 a node (0-branch first), bit 0 a leaf with its value.
bool ReadByteTree(SmackerBitReader& bits, std::vector<uint32_t>& entries, int depth, int& leaves)
{
	if (bits.Overrun())
	{
		return false;
	}
	if (bits.Bit())
	{
		if (depth >= MaxTreeDepth)
		{
			return false;
		}
		const size_t node = entries.size();
		entries.push_back(SmackerTree::NodeFlag);
		if (!ReadByteTree(bits, entries, depth + 1, leaves))
		{
			return false;
		}
		entries[node] = SmackerTree::NodeFlag | uint32_t(entries.size() - node);
		return ReadByteTree(bits, entries, depth + 1, leaves);
	}
	if (++leaves > 256)
	{
		Printf("SmackerDecoder::DecodeTree() - Tree size exceeded\n");
		return false;
	}
	entries.push_back(bits.Bits(8));
	return !bits.Overrun();
}

// The leaf the bits lead to; 0 for an empty tree.
uint32_t Walk(SmackerBitReader& bits, const std::vector<uint32_t>& entries)
{
	if (entries.empty())
	{
		return 0;
	}
	size_t index = 0;
	while (entries[index] & SmackerTree::NodeFlag)
	{
		index += bits.Bit() ? (entries[index] & ~SmackerTree::NodeFlag) : 1;
	}
	return entries[index];
}

uint32_t ReadValue(SmackerBitReader& bits, SmackerTree& tree)
{
	uint32_t value = Walk(bits, tree.entries);
	if (value & SmackerTree::RecentFlag)
	{
		value = tree.recent[value & 3];
	}
	if (value != tree.recent[0])
	{
		tree.recent[2] = tree.recent[1];
		tree.recent[1] = tree.recent[0];
		tree.recent[0] = value;
	}
	return value;
}

struct BigTreeInput
{
	std::vector<uint32_t> low, high;
	uint32_t escapes[3] = {};
	size_t limit = 0;
};

bool ReadBigTree(SmackerBitReader& bits, SmackerTree& tree, const BigTreeInput& input, int depth)
{
	if (bits.Overrun() || depth >= MaxTreeDepth)
	{
		return false;
	}
	if (tree.entries.size() >= input.limit)
	{
		Printf("SmackerDecoder::DecodeBigTree() - Tree size exceeded");
		return false;
	}
	if (bits.Bit())
	{
		const size_t node = tree.entries.size();
		tree.entries.push_back(SmackerTree::NodeFlag);
		if (!ReadBigTree(bits, tree, input, depth + 1))
		{
			return false;
		}
		tree.entries[node] = SmackerTree::NodeFlag | uint32_t(tree.entries.size() - node);
		return ReadBigTree(bits, tree, input, depth + 1);
	}
	uint32_t value = Walk(bits, input.low) | (Walk(bits, input.high) << 8);
	for (uint32_t slot = 0; slot < 3; slot++)
	{
		if (value == input.escapes[slot])
		{
			value = SmackerTree::RecentFlag | slot;
			break;
		}
	}
	tree.entries.push_back(value);
	return !bits.Overrun();
}

bool ReadHeaderTree(SmackerBitReader& bits, SmackerTree& tree, uint32_t size)
{
	tree.entries.clear();
	tree.ResetRecent();
	if (!bits.Bit())
	{
		return !bits.Overrun();
	}
	if (size >= 0xFFFFFFF)
	{
		Printf("SmackerDecoder::DecodeHeaderTree() - Size too large\n");
		return false;
	}
	BigTreeInput input;
	for (std::vector<uint32_t>* byteTree : { &input.low, &input.high })
	{
		if (bits.Bit())
		{
			int leaves = 0;
			if (!ReadByteTree(bits, *byteTree, 0, leaves))
			{
				return false;
			}
			bits.Bit();
		}
	}
	for (uint32_t& escape : input.escapes)
	{
		escape = bits.Bits(8);
		escape |= bits.Bits(8) << 8;
	}
	input.limit = (size_t(size) + 3) / 4 + 3;
	if (!ReadBigTree(bits, tree, input, 0))
	{
		return false;
	}
	bits.Bit();
	return !bits.Overrun();
}

// The decoders that handles name, by their instance index; slots of closed
// ones stay empty. The stream thread looks its decoder up while the main
// thread may open another.
std::vector<std::unique_ptr<SmackerDecoder>> decoders;
std::mutex decodersLock;

SmackerDecoder* Find(const SmackerHandle& handle)
{
	std::lock_guard<std::mutex> guard(decodersLock);
	if (!handle.isValid || handle.instanceIndex < 0 || size_t(handle.instanceIndex) >= decoders.size())
	{
		return nullptr;
	}
	return decoders[size_t(handle.instanceIndex)].get();
}

}

uint32_t SmackerBitReader::Bit()
{
	if (position >= bitCount)
	{
		overrun = true;
		return 0;
	}
	const uint32_t bit = (data[position >> 3] >> (position & 7)) & 1;
	position++;
	return bit;
}

uint32_t SmackerBitReader::Bits(int count)
{
	uint32_t value = 0;
	for (int i = 0; i < count; i++)
	{
		value |= Bit() << i;
	}
	return value;
}

bool SmackerDecoder::Open(FileSys::FileReader& fileReader)
{
	reader = std::move(fileReader);
	uint8_t header[HeaderSize];
	const int64_t got = reader.Read(header, HeaderSize);
	if (got < 4 || (memcmp(header, "SMK2", 4) != 0 && memcmp(header, "SMK4", 4) != 0))
	{
		Printf("SmackerDecoder::Open() - Unknown Smacker signature\n");
		return false;
	}
	if (got != HeaderSize)
	{
		Printf("SmackerDecoder::Open() - File is truncated\n");
		return false;
	}
	version4 = header[3] == '4';
	width = MovieLe32(header + 4);
	height = MovieLe32(header + 8);
	const uint32_t storedFrames = MovieLe32(header + 12);
	const int64_t rate = int32_t(MovieLe32(header + 16));
	const uint32_t flags = MovieLe32(header + 20);
	const uint32_t treesSize = MovieLe32(header + 52);
	const uint32_t treeSizes[4] = { MovieLe32(header + 56), MovieLe32(header + 60), MovieLe32(header + 64), MovieLe32(header + 68) };
	if (storedFrames >= 0x1000000)
	{
		Printf("SmackerDecoder::Open() - Too many frames\n");
		return false;
	}
	if (width == 0 || height == 0 || width > MaxSmkSide || height > MaxSmkSide)
	{
		Printf("SmackerDecoder::Open() - Invalid frame size\n");
		return false;
	}
	frameCount = storedFrames + (flags & 1);
	const int64_t framesPerSecond = rate > 0 ? 1000 / rate : rate < 0 ? 100000 / -rate : 10;
	// A frame longer than a second would truncate to no rate at all.
	frameRate = float(std::max<int64_t>(framesPerSecond, 1));
	frame.assign(size_t(width) * height, 0);

	const int64_t bytesLeft = reader.GetLength() - reader.Tell();
	if (int64_t(frameCount) * 5 > bytesLeft)
	{
		Printf("SmackerDecoder::Open() - File is truncated\n");
		return false;
	}
	std::vector<uint8_t> table(size_t(frameCount) * 5);
	if (reader.Read(table.data(), int64_t(table.size())) != int64_t(table.size()))
	{
		Printf("SmackerDecoder::Open() - File is truncated\n");
		return false;
	}
	frameSizes.resize(frameCount);
	frameTypes.assign(table.begin() + int64_t(frameCount) * 4, table.end());
	uint32_t largest = 0;
	for (uint32_t i = 0; i < frameCount; i++)
	{
		frameSizes[i] = MovieLe32(table.data() + size_t(i) * 4) & ~3u;
		largest = std::max(largest, frameSizes[i]);
	}
	// A packet is never more than the file holds; a larger stated size ends
	// the movie when its packet is read.
	packetBuffer.resize(size_t(std::min<int64_t>(largest, reader.GetLength())));

	bool present = true;
	for (int t = 0; t < MaxAudioTracks; t++)
	{
		AudioTrack& track = tracks[t];
		track.rateFlags = MovieLe32(header + 72 + t * 4);
		if (!present)
		{
			track.rateFlags &= ~0x40000000u;
		}
		present = track.Present();
		if (track.rateFlags & 0xFFFFFF)
		{
			track.sampleRate = track.rateFlags & 0xFFFFFF;
			track.channels = (track.rateFlags & 0x10000000u) ? 2 : 1;
			track.bitsPerSample = (track.rateFlags & 0x20000000u) ? 16 : 8;
		}
	}

	memset(palette, 0, sizeof(palette));
	if (int64_t(treesSize) > reader.GetLength() - reader.Tell())
	{
		Printf("SmackerDecoder::Open() - File is truncated\n");
		return false;
	}
	std::vector<uint8_t> treeData(treesSize);
	if (reader.Read(treeData.data(), treesSize) != int64_t(treesSize))
	{
		Printf("SmackerDecoder::Open() - File is truncated\n");
		return false;
	}
	SmackerBitReader bits(treeData.data(), treeData.size());
	for (int i = 0; i < 4; i++)
	{
		if (!ReadHeaderTree(bits, trees[i], treeSizes[i]))
		{
			Printf("SmackerDecoder::Open() - Damaged Huffman trees\n");
			return false;
		}
	}

	firstPacketPosition = nextPacketPosition = reader.Tell();
	if (frameCount > 0)
	{
		const uint8_t type = frameTypes[0];
		int64_t position = firstPacketPosition;
		const int64_t packetEnd = firstPacketPosition + frameSizes[0];
		if (type & 1)
		{
			uint8_t size = 0;
			reader.Read(&size, 1);
			position += size * 4;
		}
		for (int t = 0; t < MaxAudioTracks; t++)
		{
			if (!(type & (2 << t)))
			{
				continue;
			}
			uint8_t fields[8];
			reader.Seek(position, SEEK_SET);
			if (position + 8 > packetEnd || reader.Read(fields, 8) != 8)
			{
				break;
			}
			const uint32_t blockLength = MovieLe32(fields);
			uint32_t unpacked = MovieLe32(fields + 4);
			if (unpacked > MaxUnpackedAudio)
			{
				tracks[t].rateFlags &= ~0x40000000u;
				unpacked = 0;
			}
			tracks[t].buffer.assign(size_t(unpacked) * (tracks[t].bitsPerSample == 16 ? 1 : 2), 0);
			if (blockLength < 4)
			{
				break;
			}
			position += blockLength;
		}
		reader.Seek(firstPacketPosition, SEEK_SET);
	}
	return true;
}

int SmackerDecoder::GetNumAudioTracks() const
{
	int count = 0;
	while (count < MaxAudioTracks && tracks[count].Present())
	{
		count++;
	}
	return count;
}

bool SmackerDecoder::ReadPacket()
{
	if (damaged || nextPacket >= frameCount)
	{
		return false;
	}
	const uint32_t size = frameSizes[nextPacket];
	const uint8_t type = frameTypes[nextPacket];
	reader.Seek(nextPacketPosition, SEEK_SET);
	if (size > packetBuffer.size() || reader.Read(packetBuffer.data(), size) != int64_t(size))
	{
		damaged = true;
		return false;
	}
	const uint8_t* data = packetBuffer.data();
	uint32_t position = 0;
	VideoPacket packet;
	if (type & 1)
	{
		const uint32_t length = size > 0 ? data[0] * 4u : 0;
		if (length == 0 || length > size)
		{
			damaged = true;
			return false;
		}
		packet.palette.assign(data + 1, data + length);
		position = length;
	}
	for (int t = 0; t < MaxAudioTracks; t++)
	{
		if (!(type & (2 << t)))
		{
			continue;
		}
		if (size - position < 4)
		{
			damaged = true;
			return false;
		}
		const uint32_t length = MovieLe32(data + position);
		if (length < 4 || length > size - position)
		{
			damaged = true;
			return false;
		}
		if (tracks[t].Present())
		{
			tracks[t].packets.emplace_back(data + position + 4, data + position + length);
		}
		position += length;
	}
	packet.video.assign(data + position, data + size);
	videoQueue.push_back(std::move(packet));
	nextPacket++;
	nextPacketPosition += size;
	return true;
}

bool SmackerDecoder::GetNextFrame()
{
	if (currentFrame >= frameCount)
	{
		return false;
	}
	VideoPacket packet;
	{
		std::lock_guard<std::mutex> guard(lock);
		while (videoQueue.empty())
		{
			if (!ReadPacket())
			{
				return false;
			}
		}
		packet = std::move(videoQueue.front());
		videoQueue.pop_front();
	}
	if (frameTypes[currentFrame] & 1)
	{
		UpdatePalette(packet.palette);
	}
	if (!packet.video.empty() && !DecodeFrame(packet.video))
	{
		damaged = true;
		return false;
	}
	currentFrame++;
	return !damaged;
}

void SmackerDecoder::UpdatePalette(const std::vector<uint8_t>& block)
{
	uint8_t old[768];
	memcpy(old, palette, sizeof(old));
	size_t position = 0;
	auto next = [&]() -> int {
		if (position >= block.size())
		{
			damaged = true;
			return -1;
		}
		return block[position++];
	};
	int entry = 0;
	while (entry < 256)
	{
		const int code = next();
		if (code < 0)
		{
			return;
		}
		if (code & 0x80)
		{
			entry += (code & 0x7F) + 1;
		}
		else if (code & 0x40)
		{
			const int source = next();
			if (source < 0)
			{
				return;
			}
			const int count = std::min({ (code & 0x3F) + 1, 256 - source, 256 - entry });
			memcpy(palette + entry * 3, old + source * 3, size_t(count) * 3);
			entry += count;
		}
		else
		{
			const int green = next(), blue = next();
			if (blue < 0)
			{
				return;
			}
			const int rgb[3] = { code, green, blue };
			for (int c = 0; c < 3; c++)
			{
				const int v = rgb[c] & 0x3F;
				palette[entry * 3 + c] = uint8_t((v * 4) | (v / 16));
			}
			entry++;
		}
	}
}

bool SmackerDecoder::DecodeFrame(const std::vector<uint8_t>& video)
{
	for (SmackerTree& tree : trees)
	{
		tree.ResetRecent();
	}
	SmackerBitReader bits(video.data(), video.size());
	const uint32_t blocksWide = width / 4;
	const uint32_t blockCount = blocksWide * (height / 4);
	const size_t stride = width;
	uint32_t block = 0;
	while (block < blockCount)
	{
		const uint32_t type = ReadValue(bits, trees[TypeTree]);
		uint32_t run = BlockRuns[(type >> 2) & 0x3F];
		int mode = 0;
		if ((type & 3) == 1 && version4)
		{
			mode = bits.Bit() ? 1 : bits.Bit() ? 2 : 0;
		}
		for (; run > 0 && block < blockCount; run--, block++)
		{
			uint8_t* out = frame.data() + size_t(block / blocksWide) * 4 * stride + size_t(block % blocksWide) * 4;
			switch (type & 3)
			{
			case 0:
			{
				const uint32_t colours = ReadValue(bits, trees[ColourTree]);
				uint32_t map = ReadValue(bits, trees[MapTree]);
				const uint8_t high = uint8_t(colours >> 8), low = uint8_t(colours);
				for (int y = 0; y < 4; y++, out += stride)
				{
					for (int x = 0; x < 4; x++, map >>= 1)
					{
						out[x] = (map & 1) ? high : low;
					}
				}
				break;
			}
			case 1:
				if (mode == 1)
				{
					for (int half = 0; half < 2; half++)
					{
						const uint32_t value = ReadValue(bits, trees[FullTree]);
						for (int row = 0; row < 2; row++, out += stride)
						{
							out[0] = out[1] = uint8_t(value);
							out[2] = out[3] = uint8_t(value >> 8);
						}
					}
				}
				else if (mode == 2)
				{
					for (int half = 0; half < 2; half++)
					{
						const uint32_t right = ReadValue(bits, trees[FullTree]);
						const uint32_t left = ReadValue(bits, trees[FullTree]);
						for (int row = 0; row < 2; row++, out += stride)
						{
							out[0] = uint8_t(left);
							out[1] = uint8_t(left >> 8);
							out[2] = uint8_t(right);
							out[3] = uint8_t(right >> 8);
						}
					}
				}
				else
				{
					for (int row = 0; row < 4; row++, out += stride)
					{
						const uint32_t right = ReadValue(bits, trees[FullTree]);
						const uint32_t left = ReadValue(bits, trees[FullTree]);
						out[0] = uint8_t(left);
						out[1] = uint8_t(left >> 8);
						out[2] = uint8_t(right);
						out[3] = uint8_t(right >> 8);
					}
				}
				break;
			case 2:
				break;
			case 3:
				for (int row = 0; row < 4; row++, out += stride)
				{
					memset(out, uint8_t(type >> 8), 4);
				}
				break;
			}
		}
		if (bits.Overrun())
		{
			return false;
		}
	}
	return true;
}

uint32_t SmackerDecoder::DecodeAudio(const std::vector<uint8_t>& block, AudioTrack& track)
{
	const uint32_t unpacked = block.size() >= 4 ? MovieLe32(block.data()) : 0;
	if (unpacked < 5)
	{
		Printf("SmackerDecoder::DecodeAudio() - Packet is too small\n");
		return 0;
	}
	SmackerBitReader bits(block.data() + 4, block.size() - 4);
	if (!bits.Bit())
	{
		return 0;
	}
	const int stereo = int(bits.Bit());
	const int is16 = int(bits.Bit());
	if ((stereo != 0) != (track.channels == 2))
	{
		Printf("SmackerDecoder::DecodeAudio() - Channels mismatch\n");
		return 0;
	}
	std::vector<uint32_t> byteTrees[4];
	for (int i = 0; i < (1 << (stereo + is16)); i++)
	{
		bits.Bit();
		int leaves = 0;
		if (!ReadByteTree(bits, byteTrees[i], 0, leaves))
		{
			return 0;
		}
	}
	int16_t* output = reinterpret_cast<int16_t*>(track.buffer.data());
	// Output past the track's buffer is cut.
	const size_t capacity = track.buffer.size() / 2;
	const size_t total = is16 ? unpacked / 2 : unpacked;
	const size_t limit = std::min(capacity, total);
	int values[2] = {};
	for (int c = stereo; c >= 0; c--)
	{
		if (is16)
		{
			const uint32_t raw = bits.Bits(16);
			values[c] = int16_t(uint16_t(((raw & 0xFF) << 8) | (raw >> 8)));
		}
		else
		{
			values[c] = int(bits.Bits(8));
		}
	}
	size_t count = 0;
	for (int c = 0; c <= stereo && count < limit; c++)
	{
		output[count++] = is16 ? int16_t(values[c]) : int16_t(uint16_t(((values[c] & 0xFF) << 8) ^ 0x8000));
	}
	for (; count < limit && !bits.Overrun(); count++)
	{
		const int c = int(count & size_t(stereo));
		if (is16)
		{
			const uint32_t low = Walk(bits, byteTrees[c * 2]);
			const uint32_t high = Walk(bits, byteTrees[c * 2 + 1]);
			values[c] = int16_t(uint16_t(values[c] + int16_t(uint16_t(low | (high << 8)))));
			output[count] = int16_t(values[c]);
		}
		else
		{
			values[c] += int8_t(uint8_t(Walk(bits, byteTrees[c])));
			output[count] = int16_t(uint16_t(((values[c] & 0xFF) << 8) ^ 0x8000));
		}
	}
	track.bytesDecoded = uint32_t(count * 2);
	return track.bytesDecoded;
}

uint32_t SmackerDecoder::GetAudioData(int trackIndex, int16_t* data)
{
	if (data == nullptr || trackIndex < 0 || trackIndex >= MaxAudioTracks)
	{
		return 0;
	}
	AudioTrack& track = tracks[trackIndex];
	std::vector<uint8_t> block;
	{
		std::lock_guard<std::mutex> guard(lock);
		for (;;)
		{
			if (!track.Present())
			{
				return 0;
			}
			if (!track.packets.empty())
			{
				block = std::move(track.packets.front());
				track.packets.pop_front();
				break;
			}
			if (!ReadPacket())
			{
				return 0;
			}
		}
	}
	const uint32_t bytes = DecodeAudio(block, track);
	// A track whose first block unpacks to nothing has no buffer at all.
	if (bytes > 0)
	{
		memcpy(data, track.buffer.data(), bytes);
	}
	return bytes;
}

void SmackerDecoder::DisableAudioTrack(int trackIndex)
{
	if (trackIndex < 0 || trackIndex >= MaxAudioTracks)
	{
		return;
	}
	std::lock_guard<std::mutex> guard(lock);
	tracks[trackIndex].rateFlags &= ~0x40000000u;
	tracks[trackIndex].packets.clear();
}

void SmackerDecoder::GotoFrame(uint32_t frameNumber)
{
	if (frameNumber > frameCount)
	{
		Printf("SmackerDecoder::GotoFrame() - Invalid frame number\n");
		return;
	}
	{
		std::lock_guard<std::mutex> guard(lock);
		nextPacket = 0;
		nextPacketPosition = firstPacketPosition;
		currentFrame = 0;
		damaged = false;
		videoQueue.clear();
		for (AudioTrack& track : tracks)
		{
			track.packets.clear();
		}
	}
	for (uint32_t i = 0; i <= frameNumber && GetNextFrame(); i++)
	{
	}
	std::lock_guard<std::mutex> guard(lock);
	for (AudioTrack& track : tracks)
	{
		track.packets.clear();
	}
}

SmackerHandle Smacker_Open(FileSys::FileReader& reader)
{
	auto decoder = std::make_unique<SmackerDecoder>();
	if (!decoder->Open(reader))
	{
		return SmackerHandle();
	}
	std::lock_guard<std::mutex> guard(decodersLock);
	decoders.push_back(std::move(decoder));
	return SmackerHandle { true, int(decoders.size() - 1) };
}

SmackerHandle Smacker_Open(const char* filename)
{
	FString name = filename;
	name.ReplaceChars('\\', '/');
	FileSys::FileReader reader = fileSystem.OpenFileReader(name.GetChars());
	if (!reader.isOpen())
	{
		Printf("SmackerDecoder::Open() - Can't open file %s\n", filename);
		return SmackerHandle();
	}
	return Smacker_Open(reader);
}

void Smacker_Close(SmackerHandle& handle)
{
	std::unique_ptr<SmackerDecoder> closing;
	{
		std::lock_guard<std::mutex> guard(decodersLock);
		if (handle.isValid && handle.instanceIndex >= 0 && size_t(handle.instanceIndex) < decoders.size())
		{
			closing = std::move(decoders[size_t(handle.instanceIndex)]);
		}
	}
	handle = SmackerHandle();
}

uint32_t Smacker_GetNumAudioTracks(SmackerHandle& handle)
{
	SmackerDecoder* decoder = Find(handle);
	return decoder != nullptr ? uint32_t(decoder->GetNumAudioTracks()) : 0;
}

SmackerAudioInfo Smacker_GetAudioTrackDetails(SmackerHandle& handle, uint32_t trackIndex)
{
	SmackerAudioInfo info;
	SmackerDecoder* decoder = Find(handle);
	if (decoder == nullptr || trackIndex >= SmackerDecoder::MaxAudioTracks)
	{
		return info;
	}
	const SmackerDecoder::AudioTrack& track = decoder->tracks[trackIndex];
	info.sampleRate = track.sampleRate;
	info.nChannels = track.channels;
	info.idealBufferSize = uint32_t(track.buffer.size());
	return info;
}

uint32_t Smacker_GetAudioData(SmackerHandle& handle, uint32_t trackIndex, int16_t* data)
{
	SmackerDecoder* decoder = Find(handle);
	return decoder != nullptr ? decoder->GetAudioData(int(trackIndex), data) : 0;
}

void Smacker_DisableAudioTrack(SmackerHandle& handle, uint32_t trackIndex)
{
	if (SmackerDecoder* decoder = Find(handle))
	{
		decoder->DisableAudioTrack(int(trackIndex));
	}
}

uint32_t Smacker_GetNumFrames(SmackerHandle& handle)
{
	SmackerDecoder* decoder = Find(handle);
	return decoder != nullptr ? decoder->frameCount : 0;
}

void Smacker_GetFrameSize(SmackerHandle& handle, uint32_t& width, uint32_t& height)
{
	SmackerDecoder* decoder = Find(handle);
	width = decoder != nullptr ? decoder->width : 0;
	height = decoder != nullptr ? decoder->height : 0;
}

uint32_t Smacker_GetCurrentFrameNum(SmackerHandle& handle)
{
	SmackerDecoder* decoder = Find(handle);
	return decoder != nullptr ? decoder->currentFrame : 0;
}

int32_t Smacker_GetNextFrame(SmackerHandle& handle)
{
	SmackerDecoder* decoder = Find(handle);
	if (decoder == nullptr)
	{
		return -1;
	}
	const uint32_t before = decoder->currentFrame;
	if (before >= decoder->frameCount)
	{
		return int32_t(before);
	}
	return decoder->GetNextFrame() ? int32_t(before) : -1;
}

float Smacker_GetFrameRate(SmackerHandle& handle)
{
	SmackerDecoder* decoder = Find(handle);
	return decoder != nullptr ? decoder->frameRate : 0.f;
}

void Smacker_GetPalette(SmackerHandle& handle, uint8_t* palette)
{
	if (SmackerDecoder* decoder = Find(handle))
	{
		memcpy(palette, decoder->palette, sizeof(decoder->palette));
	}
}

void Smacker_GetFrame(SmackerHandle& handle, uint8_t* frame)
{
	if (SmackerDecoder* decoder = Find(handle))
	{
		memcpy(frame, decoder->frame.data(), decoder->frame.size());
	}
}

void Smacker_GotoFrame(SmackerHandle& handle, uint32_t frameNum)
{
	if (SmackerDecoder* decoder = Find(handle))
	{
		decoder->GotoFrame(frameNum);
	}
}
