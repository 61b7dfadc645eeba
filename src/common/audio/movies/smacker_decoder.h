#pragma once
// Smacker movies ("SMK2", "SMK4"): 8-bit paletted video in 4×4 blocks coded
// with Huffman trees, and up to seven tracks of Huffman-coded delta PCM. The
// movie player reaches decoders only through the flat Smacker_ functions and
// a handle; video is decoded on the main thread, audio on the stream thread,
// and the decoder's lock guards the file, the packet reading and the queues.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "filesystem/files.h"

// A Huffman tree of the format, flattened: node entries hold the distance to
// their 1-branch (the 0-branch follows at once).
class SmackerTree
{
public:
	enum : uint32_t
	{
		NodeFlag = 0x80000000u,
		RecentFlag = 0x40000000u,
	};
	std::vector<uint32_t> entries;
	// The three most recent values of a big tree; leaves that hold an escape
	// value read them.
	uint32_t recent[3] = {};

	void ResetRecent() { recent[0] = recent[1] = recent[2] = 0; }
};

class SmackerBitReader
{
public:
	SmackerBitReader(const uint8_t* data, size_t size) : data(data), bitCount(size * 8) {}
	uint32_t Bit();
	uint32_t Bits(int count);
	// Set once a read went past the data; what it read counts as zero bits.
	bool Overrun() const { return overrun; }

private:
	const uint8_t* data;
	size_t bitCount;
	size_t position = 0;
	bool overrun = false;
};

class SmackerDecoder
{
public:
	static constexpr int MaxAudioTracks = 7;

	struct AudioTrack
	{
		uint32_t rateFlags = 0;
		uint32_t sampleRate = 0;
		uint8_t channels = 0;
		uint8_t bitsPerSample = 0;
		std::vector<uint8_t> buffer;
		uint32_t bytesDecoded = 0;
		std::deque<std::vector<uint8_t>> packets;
		bool Present() const { return (rateFlags & 0x40000000u) != 0; }
	};

	SmackerDecoder() = default;
	SmackerDecoder(const SmackerDecoder&) = delete;
	SmackerDecoder& operator=(const SmackerDecoder&) = delete;

	// Takes the reader over; false (after a message) when it holds no movie.
	bool Open(FileSys::FileReader& reader);
	// Decodes the next frame; false when the movie cannot go on (no packet
	// left, or its data is damaged).
	bool GetNextFrame();
	// The track's next audio block as 16-bit samples, at most its ideal
	// buffer size; the bytes copied, 0 when nothing is left.
	uint32_t GetAudioData(int track, int16_t* data);
	void DisableAudioTrack(int track);
	void GotoFrame(uint32_t frame);
	int GetNumAudioTracks() const;

	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t frameCount = 0;
	float frameRate = 0;
	uint32_t currentFrame = 0;
	std::vector<uint8_t> frame;
	uint8_t palette[768] = {};
	AudioTrack tracks[MaxAudioTracks];

private:
	struct VideoPacket
	{
		std::vector<uint8_t> palette;
		std::vector<uint8_t> video;
	};
	enum TreeIndex
	{
		MapTree,
		ColourTree,
		FullTree,
		TypeTree,
	};

	// Under the lock; false when every packet has been read or one is
	// damaged.
	bool ReadPacket();
	void UpdatePalette(const std::vector<uint8_t>& block);
	bool DecodeFrame(const std::vector<uint8_t>& video);
	uint32_t DecodeAudio(const std::vector<uint8_t>& block, AudioTrack& track);

	FileSys::FileReader reader;
	bool version4 = false;
	std::vector<uint32_t> frameSizes;
	std::vector<uint8_t> frameTypes;
	std::vector<uint8_t> packetBuffer;
	SmackerTree trees[4];
	std::deque<VideoPacket> videoQueue;
	uint32_t nextPacket = 0;
	int64_t firstPacketPosition = 0;
	int64_t nextPacketPosition = 0;
	// Set by either thread; read by both.
	std::atomic<bool> damaged { false };
	std::mutex lock;
};

struct SmackerHandle
{
	bool isValid = false;
	int instanceIndex = -1;
};

struct SmackerAudioInfo
{
	uint32_t sampleRate = 0;
	uint8_t nChannels = 0;
	uint32_t idealBufferSize = 0;
};

// Opens a lump of the loaded game data by its full name ("\" read as "/").
SmackerHandle Smacker_Open(const char* filename);
// The same over a reader already open, which the decoder takes over.
SmackerHandle Smacker_Open(FileSys::FileReader& reader);
void Smacker_Close(SmackerHandle& handle);
uint32_t Smacker_GetNumAudioTracks(SmackerHandle& handle);
SmackerAudioInfo Smacker_GetAudioTrackDetails(SmackerHandle& handle, uint32_t trackIndex);
uint32_t Smacker_GetAudioData(SmackerHandle& handle, uint32_t trackIndex, int16_t* data);
void Smacker_DisableAudioTrack(SmackerHandle& handle, uint32_t trackIndex);
uint32_t Smacker_GetNumFrames(SmackerHandle& handle);
void Smacker_GetFrameSize(SmackerHandle& handle, uint32_t& width, uint32_t& height);
uint32_t Smacker_GetCurrentFrameNum(SmackerHandle& handle);
// The frame number before the call; -1 when the movie cannot go on (its
// packets are used up or damaged), which ends it.
int32_t Smacker_GetNextFrame(SmackerHandle& handle);
float Smacker_GetFrameRate(SmackerHandle& handle);
void Smacker_GetPalette(SmackerHandle& handle, uint8_t* palette);
void Smacker_GetFrame(SmackerHandle& handle, uint8_t* frame);
void Smacker_GotoFrame(SmackerHandle& handle, uint32_t frameNum);
