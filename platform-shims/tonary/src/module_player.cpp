// Tracker modules (MOD, S3M, XM, IT and the rest libxmp knows) on libxmp.

#include <algorithm>
#include <cstdio>

#include <xmp.h>

#include "tonary/src/internal.h"

namespace
{
using namespace tonary;

class ModulePlayer : public SongPlayer
{
public:
	~ModulePlayer() override
	{
		if (context == nullptr) return;
		if (playing) xmp_end_player(context);
		if (loaded) xmp_release_module(context);
		xmp_free_context(context);
	}

	bool Open(const std::vector<uint8_t>& data)
	{
		const Settings settings = SettingsSnapshot();
		rate = settings.Int(ModuleSampleRate) > 0 ? settings.Int(ModuleSampleRate) : DefaultSampleRate;
		context = xmp_create_context();
		if (context == nullptr)
		{
			SetError("The module player could not be started");
			return false;
		}
		if (xmp_load_module_from_memory(context, data.data(), long(data.size())) != 0)
		{
			SetError("Damaged or unsupported module");
			return false;
		}
		loaded = true;
		return true;
	}

	int SampleRate() const override { return rate; }

	bool Start(int subsong, bool loop) override
	{
		xmp_module_info info;
		xmp_get_module_info(context, &info);
		if (subsong < 0 || subsong >= std::max(info.num_sequences, 1))
		{
			SetError("The module has no subsong " + std::to_string(subsong));
			return false;
		}
		if (playing) xmp_end_player(context);
		playing = false;
		if (xmp_start_player(context, rate, 0) != 0)
		{
			SetError("The module could not be played at " + std::to_string(rate) + " Hz");
			return false;
		}
		playing = true;
		if (info.num_sequences > 0 && info.seq_data != nullptr)
		{
			xmp_set_position(context, info.seq_data[subsong].entry_point);
		}
		const Settings settings = SettingsSnapshot();
		SettingChanged(ModuleInterpolation, settings);
		SettingChanged(ModuleMasterVolume, settings);
		looping = loop;
		ended = false;
		return true;
	}

	int Render(float* out, int frames) override
	{
		if (!playing || ended) return 0;
		scratch.resize(size_t(frames) * 2);
		// Looping 0 plays on for ever; 1 stops where the module would repeat.
		if (xmp_play_buffer(context, scratch.data(), frames * 4, looping ? 0 : 1) != 0)
		{
			ended = true;
			return 0;
		}
		ShortsToFloats(scratch.data(), out, scratch.size());
		return frames;
	}

	std::string Stats() const override
	{
		xmp_frame_info frame;
		xmp_get_frame_info(context, &frame);
		char line[120];
		snprintf(line, sizeof(line), "Module: order %d, pattern %d, row %d, %d:%02d", frame.pos, frame.pattern,
			frame.row, frame.time / 60000, frame.time / 1000 % 60);
		return line;
	}

	bool SettingChanged(int id, const Settings& settings) override
	{
		if (!playing) return false;
		if (id == ModuleInterpolation)
			xmp_set_player(context, XMP_PLAYER_INTERP, settings.Int(ModuleInterpolation));
		else if (id == ModuleMasterVolume)
			xmp_set_player(context, XMP_PLAYER_VOLUME, int(std::min(settings.Float(ModuleMasterVolume), 2.f) * 100));
		return false;
	}

private:
	xmp_context context = nullptr;
	std::vector<int16_t> scratch;
	int rate = DefaultSampleRate;
	bool loaded = false;
	bool playing = false;
	bool looping = false;
	bool ended = false;
};

}

namespace tonary
{

bool IsModule(const std::vector<uint8_t>& data)
{
	return xmp_test_module_from_memory(data.data(), long(data.size()), nullptr) == 0;
}

std::unique_ptr<SongPlayer> OpenModulePlayer(const std::vector<uint8_t>& data)
{
	auto player = std::make_unique<ModulePlayer>();
	if (!player->Open(data)) return nullptr;
	return player;
}

}
