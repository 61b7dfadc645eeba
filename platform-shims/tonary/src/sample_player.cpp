// Songs that are sound files (OGG, FLAC, WAV, MP3, ...) on libsndfile.

#include <cstdio>

#include "tonary/src/internal.h"
#include "tonary/src/memory_sound_file.h"

namespace
{
using namespace tonary;

class SamplePlayer : public SongPlayer
{
public:
	explicit SamplePlayer(const std::vector<uint8_t>& bytes) : data(bytes), sound(data.data(), data.size()) {}

	bool Opened() const { return sound.File() != nullptr && sound.Info().channels > 0 && sound.Info().samplerate > 0; }
	int SampleRate() const override { return sound.Info().samplerate; }

	bool Start(int subsong, bool loop) override
	{
		if (subsong != 0)
		{
			SetError("A sound-file song has only subsong 0");
			return false;
		}
		if (sf_seek(sound.File(), 0, SEEK_SET) < 0)
		{
			SetError("The song cannot be rewound");
			return false;
		}
		looping = loop;
		started = true;
		played = 0;
		return true;
	}

	int Render(float* out, int frames) override
	{
		const int channels = sound.Info().channels;
		int done = 0;
		bool rewound = false;
		while (started && done < frames)
		{
			scratch.resize(size_t(frames - done) * size_t(channels));
			const sf_count_t read = sf_readf_float(sound.File(), scratch.data(), frames - done);
			if (read <= 0)
			{
				// A song that gives nothing right after a rewind has no sound.
				if (!looping || rewound || sf_seek(sound.File(), 0, SEEK_SET) < 0)
				{
					started = false;
					break;
				}
				rewound = true;
				continue;
			}
			rewound = false;
			for (sf_count_t frame = 0; frame < read; frame++)
			{
				const float* in = scratch.data() + frame * channels;
				out[2 * (done + frame)] = in[0];
				out[2 * (done + frame) + 1] = channels > 1 ? in[1] : in[0];
			}
			done += int(read);
			played += uint64_t(read);
		}
		return done;
	}

	std::string Stats() const override
	{
		const double seconds = double(played) / SampleRate();
		char line[100];
		snprintf(line, sizeof(line), "Sound file: %d Hz, %d channels, %d:%02d played", SampleRate(),
			sound.Info().channels, int(seconds) / 60, int(seconds) % 60);
		return line;
	}

private:
	std::vector<uint8_t> data;
	MemorySoundFile sound;
	std::vector<float> scratch;
	uint64_t played = 0;
	bool looping = false;
	bool started = false;
};

}

namespace tonary
{

std::unique_ptr<SongPlayer> OpenSamplePlayer(const std::vector<uint8_t>& data)
{
	auto player = std::make_unique<SamplePlayer>(data);
	if (!player->Opened())
	{
		SetError("Unrecognised music format");
		return nullptr;
	}
	return player;
}

}
