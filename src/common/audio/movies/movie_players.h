#pragma once
// The players behind OpenMovie, one per format.

#include <memory>
#include <vector>

#include "textures/anm_decoder.h"
#include "common/audio/movies/interplay_decoder.h"
#include "common/audio/movies/ivf_reader.h"
#include "common/audio/movies/movie_player.h"
#include "common/audio/movies/smacker_decoder.h"
#include "filesystem/files.h"
#include "textures/anim_texture.h"

class SoundStream;
struct TonarySong_;
struct vpx_codec_ctx;

// A movie's own sound stream and the time base it gives: while the stream
// plays, the picture follows it; once it has ended, the picture goes on with
// the clock from where the sound stopped.
class MovieSound
{
public:
	using Callback = bool (*)(SoundStream* stream, void* buffer, int length, void* userdata);

	~MovieSound() { Stop(); }
	// 40 ms of sample frames; false when the output gave no stream.
	bool Create(int sampleRate, int channels, bool floatSamples, Callback callback, void* userdata);
	void Stop();
	void SetPaused(bool paused);
	bool Exists() const { return stream != nullptr; }
	uint64_t Time(uint64_t clock);

private:
	SoundStream* stream = nullptr;
	int sampleRate = 0;
	uint64_t audioOffset = 0;
};

class AnmPlayer : public MoviePlayer
{
public:
	AnmPlayer(FileSys::FileReader& reader, TArray<int>& cues, const int* frameTicks, int flags);
	bool Frame(uint64_t clock) override;
	void Stop() override;
	FTextureID GetTexture() override;
	int NumFrames() const { return numFrames; }

private:
	std::vector<uint8_t> buffer;
	std::unique_ptr<anim_t> anim = std::make_unique<anim_t>();
	AnimTextures animTextures;
	int numFrames = 0;
	int frame = 1;
	uint64_t frameTime = 0;
	uint64_t nextFrameTime = 0;
	int durations[3] = {};
};

class MvePlayer : public MoviePlayer
{
public:
	MvePlayer(FileSys::FileReader& reader, TArray<int>& cues, int flags);
	~MvePlayer() override;
	bool Frame(uint64_t clock) override;
	FTextureID GetTexture() override;

private:
	static bool StreamCallback(SoundStream* stream, void* buffer, int length, void* userdata);

	InterplayDecoder decoder;
	MovieSound sound;
};

class SmkPlayer : public MoviePlayer
{
public:
	SmkPlayer(const char* filename, TArray<int>& cues, int flags);
	~SmkPlayer() override;
	void Start() override;
	bool Frame(uint64_t clock) override;
	void Stop() override;
	FTextureID GetTexture() override;
	bool IsValid() const { return handle.isValid; }

private:
	static bool StreamCallback(SoundStream* stream, void* buffer, int length, void* userdata);
	bool FillAudio(int16_t* buffer, int samples);

	SmackerHandle handle;
	uint32_t width = 0, height = 0;
	std::vector<uint8_t> frameBuffer;
	uint8_t palette[768] = {};
	uint32_t numFrames = 0;
	uint32_t frame = 0;
	uint64_t nsPerFrame = 0;
	SmackerAudioInfo audioInfo;
	std::vector<int16_t> audioBuffer;
	uint32_t samplesInBuffer = 0;
	uint32_t readPosition = 0;
	bool hasAudio = false;
	int audioTracks = 0;
	bool ended = false;
	AnimTextures animTextures;
	MovieSound sound;
};

class VpxPlayer : public MoviePlayer
{
public:
	VpxPlayer(FileSys::FileReader& reader, TArray<int>& cues, int frameTime, int flags, FString& error);
	~VpxPlayer() override;
	void Start() override;
	bool Frame(uint64_t clock) override;
	void Stop() override;
	FTextureID GetTexture() override;

	int soundtrack = -1;
	double SoundFrameScale() const { return soundFrameScale; }

private:
	static bool StreamCallback(SoundStream* stream, void* buffer, int length, void* userdata);
	bool ReadFrame();
	const struct vpx_image* GetFrameData();

	FileSys::FileReader reader;
	IvfHeader header;
	vpx_codec_ctx* codec = nullptr;
	const void* iterator = nullptr;
	std::vector<uint8_t> compressed;
	uint32_t framesDecoded = 0;
	uint64_t nsPerFrame = 0;
	uint64_t nextFrameTime = 0;
	double soundFrameScale = 0;
	int lastSoundFrame = -1;
	TonarySong_* song = nullptr;
	AnimTextures animTextures;
	MovieSound sound;
};
