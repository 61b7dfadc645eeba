#pragma once
// Interplay MVE movies: 8-bit paletted video coded in 8×8 blocks against the
// two previous frames, and PCM or DPCM 16-bit audio. The movie player calls
// RunFrame from the main thread and FillSamples from the sound output's
// stream thread; both pull chunks through one parser, under one lock, which
// fills a video and an audio queue.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "filesystem/files.h"
#include "textures/anim_texture.h"

class InterplayDecoder
{
public:
	// Chunk types; the parser answers ChunkError after a damaged chunk and
	// ChunkNoHeader when no chunk header could be read.
	enum : uint16_t
	{
		CHUNK_INIT_AUDIO = 0,
		CHUNK_AUDIO_ONLY = 1,
		CHUNK_INIT_VIDEO = 2,
		CHUNK_VIDEO = 3,
		CHUNK_SHUTDOWN = 4,
		CHUNK_END = 5,
		ChunkNoHeader = 0xFFFE,
		ChunkError = 0xFFFF,
	};

	explicit InterplayDecoder(bool soundEnabled);
	~InterplayDecoder();
	InterplayDecoder(const InterplayDecoder&) = delete;
	InterplayDecoder& operator=(const InterplayDecoder&) = delete;

	// Takes the reader over; false (after a message) when it holds no
	// playable movie.
	bool Open(FileSys::FileReader& reader);
	void Close();
	// Shows the next frame once the clock (nanoseconds) has reached it; false
	// when the movie has ended or cannot go on.
	bool RunFrame(uint64_t clock);
	// Fills 16-bit samples; false when nothing more comes.
	bool FillSamples(void* buffer, int bytes);
	void DisableAudio();
	bool HasAudio() const { return audioEnabled; }

	AnimTextures& animTex() { return animTextures; }
	int NumChannels() const { return channels; }
	int GetSampleRate() const { return sampleRate; }
	int GetWidth() const { return int(width); }
	int GetHeight() const { return int(height); }
	int GetFrameNumber() const { return frameNumber; }
	// The frame shown last and its palette (red, green, blue per entry).
	const uint8_t* GetShownFrame() const;
	const uint8_t* GetPalette() const { return palette; }

private:
	struct VideoRecord
	{
		uint16_t paletteStart = 0;
		uint16_t paletteCount = 0;
		uint32_t mapSize = 0;
		uint32_t videoSize = 0;
		bool show = false;
		// Frame buffers of a new size are made when the record is taken, on
		// the thread that decodes, never under a decode in progress.
		uint32_t newWidth = 0;
		uint32_t newHeight = 0;
		// Palette entries, decoding map and video data, in this order.
		std::vector<uint8_t> data;
	};
	struct AudioPacket
	{
		std::vector<uint8_t> data;
	};
	// What the parser collected of the chunk so far; pointers into the chunk
	// buffer.
	struct Collected
	{
		const uint8_t* palette = nullptr;
		uint16_t paletteStart = 0;
		uint16_t paletteCount = 0;
		const uint8_t* map = nullptr;
		uint32_t mapSize = 0;
		const uint8_t* video = nullptr;
		uint32_t videoSize = 0;
		bool Any() const { return palette != nullptr || map != nullptr || video != nullptr; }
	};

	// Under the queue lock.
	uint16_t ProcessNextChunk();
	bool HandleOpcode(uint8_t type, uint8_t version, const uint8_t* payload, uint32_t length, uint32_t& advance);
	void QueueVideo(bool show);
	// Parses until the queue has an entry or the movie ends.
	template<class Queue> bool FillQueue(const Queue& queue);

	bool ApplyRecord(VideoRecord& record);
	bool DecodeFrame(const uint8_t* video, uint32_t size);
	void DecodeAudio(const AudioPacket& packet, int packetChannels, int packetBits, bool packetCompressed);

	int channels = 0;
	uint16_t sampleRate = 0;
	uint8_t bits = 0;
	uint8_t compressed = 0;
	// The sample buffer's size as the last audio set-up opcode asked for it;
	// the stream thread, the buffer's only user, resizes it.
	uint32_t requestedSamples = 0;
	std::vector<int16_t> sampleBuffer;
	int samplesDecoded = 0;
	int samplesRead = 0;
	std::deque<AudioPacket> audioQueue;
	std::mutex queueLock;
	FileSys::FileReader reader;
	std::atomic<bool> playing { false };
	std::atomic<bool> audioEnabled { false };

	uint32_t timerRate = 0;
	uint16_t timerSubdivision = 0;
	uint32_t width = 0;
	uint32_t height = 0;
	int frameNumber = 0;
	uint64_t nsPerFrame = 0;
	std::vector<uint8_t> chunkBuffer;
	Collected collected;
	std::deque<VideoRecord> videoQueue;
	std::vector<uint8_t> frames[2];
	int currentFrame = 0;
	int previousFrame = 1;
	std::vector<uint8_t> decodingMap;
	AnimTextures animTextures;
	uint8_t palette[768] = {};
	uint64_t nextFrameTime = 0;
};
