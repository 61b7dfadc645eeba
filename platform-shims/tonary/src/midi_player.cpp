// MIDI songs on FluidSynth: our own sequencer hands every event to the
// synthesizer at its exact sample, between stretches of rendering.

#include <algorithm>
#include <cmath>
#include <cstdio>


#include "tonary/src/fluid_library.h"
#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

namespace
{
using namespace tonary;

// FluidSynth reports through its log; its errors about song data are
// warnings to us, its warnings developer messages, the rest nothing.
void FluidLog(int level, const char* message, void*)
{
	if (level <= FLUID_ERR)
		QueueMessage(SeverityWarning, std::string("FluidSynth: ") + message);
	else if (level == FLUID_WARN)
		QueueMessage(SeverityDeveloper, std::string("FluidSynth: ") + message);
}

void RouteFluidLog()
{
	static std::once_flag once;
	std::call_once(once, [] {
		for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; level++)
		{
			Fluid().fluid_set_log_function(level, &FluidLog, nullptr);
		}
	});
}

const char* DeviceName(int device)
{
	switch (device)
	{
	case 1: return "OPL";
	case 3: return "TiMidity++";
	case 5: return "GUS";
	case 6: return "WildMidi";
	case 7: return "ADL";
	case 8: return "OPN";
	default: return nullptr;
	}
}

// The engine's device ids (setting 51) and the device numbers of songs.
int DeviceForId(int id)
{
	static const int map[8] = { 8, 7, 6, 4, 5, 1, 3, 4 };
	return id >= -8 && id <= -1 ? map[id + 8] : 4;
}

// The last notes of a song that does not loop ring out for at most this long.
constexpr double TailSeconds = 2.0;
// The notes one instant may start. FluidSynth queues each note's voice set-up
// in a ring that about 80 notes at once overflow (with Debian's soundfonts),
// and a real song's widest chord, all sixteen channels at once, is far below
// this.
constexpr int MaxBurstNotes = 64;

class MidiPlayer : public SongPlayer
{
public:
	MidiPlayer(std::shared_ptr<const MidiSong> song, int rate) : song(std::move(song)), rate(rate) {}
	~MidiPlayer() override
	{
		if (synth != nullptr) Fluid().delete_fluid_synth(synth);
		if (fluidSettings != nullptr) Fluid().delete_fluid_settings(fluidSettings);
	}

	bool Open(const std::string& soundFontPath, const Settings& settings)
	{
		RouteFluidLog();
		fluidSettings = Fluid().new_fluid_settings();
		if (fluidSettings == nullptr)
		{
			SetError("FluidSynth settings could not be made");
			return false;
		}
		Fluid().fluid_settings_setnum(fluidSettings, "synth.sample-rate", rate);
		Fluid().fluid_settings_setint(fluidSettings, "synth.polyphony", settings.Int(FluidVoices));
		burstVoices = std::max(1, std::min(MaxBurstNotes, settings.Int(FluidVoices)));
		Fluid().fluid_settings_setint(fluidSettings, "synth.cpu-cores", settings.Int(FluidThreads));
		Fluid().fluid_settings_setnum(fluidSettings, "synth.gain", settings.Float(FluidGain));
		// The song's lock already keeps calls apart.
		Fluid().fluid_settings_setint(fluidSettings, "synth.threadsafe-api", 0);
		// A General MIDI soundfont holds far more samples than a song plays:
		// only the presets a song selects are read, so that a song starts
		// without reading the whole file (Debian's default one is 140 MB).
		Fluid().fluid_settings_setint(fluidSettings, "synth.dynamic-sample-loading", 1);
		synth = Fluid().new_fluid_synth(fluidSettings);
		if (synth == nullptr)
		{
			SetError("FluidSynth could not be started");
			return false;
		}
		if (Fluid().fluid_synth_sfload(synth, soundFontPath.c_str(), 1) == FLUID_FAILED)
		{
			SetError("FluidSynth could not load the soundfont " + soundFontPath);
			return false;
		}
		for (int id : { FluidReverb, FluidChorus, FluidInterpolation, FluidReverbRoomSize, FluidChorusVoices })
		{
			SettingChanged(id, settings);
		}
		return true;
	}

	bool IsMIDI() const override { return true; }
	int SampleRate() const override { return rate; }

	bool Start(int subsong, bool loop) override
	{
		if (subsong != 0)
		{
			SetError("A MIDI song has only subsong 0");
			return false;
		}
		looping = loop;
		Fluid().fluid_synth_system_reset(synth);
		// The reset forgets the effect settings of the synthesizer.
		const Settings settings = SettingsSnapshot();
		for (int id : { FluidReverb, FluidChorus, FluidInterpolation, FluidReverbRoomSize, FluidChorusVoices })
		{
			SettingChanged(id, settings);
		}
		next = 0;
		position = 0;
		loopBase = 0;
		tail = 0;
		eventsDone = false;
		ended = false;
		return true;
	}

	int Render(float* out, int frames) override
	{
		int done = 0;
		const uint64_t length = ToSamples(song->lengthMicroseconds);
		while (done < frames && !ended)
		{
			if (eventsDone)
			{
				const uint64_t tailLimit = uint64_t(TailSeconds * rate);
				if (Fluid().fluid_synth_get_active_voice_count(synth) == 0 || tail >= tailLimit)
				{
					ended = true;
					break;
				}
				const int count = int(std::min<uint64_t>(frames - done, std::min<uint64_t>(tailLimit - tail, 512)));
				Write(out + 2 * done, count);
				tail += uint64_t(count);
				done += count;
				continue;
			}
			// The notes of one instant start no more voices than the synthesizer
			// can take at once: a song that asks for more (tens of thousands in
			// a hostile one) would only steal them back from each other, at the
			// cost of a failure report for each.
			int notesStarted = 0;
			while (next < song->events.size() && EventSample(next) <= position)
			{
				const MidiEvent& event = song->events[next++];
				if (IsNoteOn(event) && notesStarted++ >= burstVoices) continue;
				Dispatch(event);
			}
			const uint64_t target = next < song->events.size() ? EventSample(next) : loopBase + length;
			if (next >= song->events.size() && position >= target)
			{
				if (looping && length > 0)
				{
					for (int channel = 0; channel < 16; channel++)
					{
						Fluid().fluid_synth_all_notes_off(synth, channel);
						Fluid().fluid_synth_cc(synth, channel, 121, 0);
					}
					next = 0;
					loopBase = position;
				}
				else
				{
					eventsDone = true;
				}
				continue;
			}
			const int count = int(std::min<uint64_t>(uint64_t(frames - done), target - position));
			Write(out + 2 * done, count);
			position += uint64_t(count);
			done += count;
		}
		return done;
	}

	std::string Stats() const override
	{
		const double seconds = double(position) / rate;
		const double total = song->lengthMicroseconds / 1e6;
		char line[160];
		snprintf(line, sizeof(line), "FluidSynth: %d voices, %d:%02d of %d:%02d%s",
			Fluid().fluid_synth_get_active_voice_count(synth), int(seconds) / 60, int(seconds) % 60, int(total) / 60,
			int(total) % 60, looping ? ", looping" : "");
		return line;
	}

	bool SettingChanged(int id, const Settings& settings) override
	{
		switch (id)
		{
		case FluidGain:
			Fluid().fluid_synth_set_gain(synth, settings.Float(FluidGain));
			return false;
		case FluidReverb:
			Fluid().fluid_synth_reverb_on(synth, -1, settings.Int(FluidReverb));
			return false;
		case FluidChorus:
			Fluid().fluid_synth_chorus_on(synth, -1, settings.Int(FluidChorus));
			return false;
		case FluidInterpolation:
			Fluid().fluid_synth_set_interp_method(synth, -1, settings.Int(FluidInterpolation));
			return false;
		case FluidReverbRoomSize:
		case FluidReverbDamping:
		case FluidReverbWidth:
		case FluidReverbLevel:
			Fluid().fluid_synth_set_reverb_group_roomsize(synth, -1, settings.Float(FluidReverbRoomSize));
			Fluid().fluid_synth_set_reverb_group_damp(synth, -1, settings.Float(FluidReverbDamping));
			Fluid().fluid_synth_set_reverb_group_width(synth, -1, settings.Float(FluidReverbWidth));
			Fluid().fluid_synth_set_reverb_group_level(synth, -1, settings.Float(FluidReverbLevel));
			return false;
		case FluidChorusVoices:
		case FluidChorusType:
		case FluidChorusLevel:
		case FluidChorusSpeed:
		case FluidChorusDepth:
			Fluid().fluid_synth_set_chorus_group_nr(synth, -1, settings.Int(FluidChorusVoices));
			Fluid().fluid_synth_set_chorus_group_type(synth, -1, settings.Int(FluidChorusType));
			Fluid().fluid_synth_set_chorus_group_level(synth, -1, settings.Float(FluidChorusLevel));
			Fluid().fluid_synth_set_chorus_group_speed(synth, -1, settings.Float(FluidChorusSpeed));
			Fluid().fluid_synth_set_chorus_group_depth(synth, -1, settings.Float(FluidChorusDepth));
			return false;
		case FluidVoices:
		case FluidSampleRate:
		case FluidThreads:
		case MidiDevice:
		case FluidSoundFont:
			return true;
		default:
			return false;
		}
	}

private:
	uint64_t ToSamples(double microseconds) const { return uint64_t(microseconds * rate / 1e6 + 0.5); }
	uint64_t EventSample(size_t index) const { return loopBase + ToSamples(song->events[index].microseconds); }

	void Write(float* out, int frames)
	{
		if (frames > 0) Fluid().fluid_synth_write_float(synth, frames, out, 0, 2, out, 1, 2);
	}

	static bool IsNoteOn(const MidiEvent& event) { return (event.status & 0xf0) == 0x90 && event.data2 != 0; }

	void Dispatch(const MidiEvent& event)
	{
		const int channel = event.status & 15;
		switch (event.status & 0xf0)
		{
		case 0x80: Fluid().fluid_synth_noteoff(synth, channel, event.data1); break;
		case 0x90:
			if (event.data2 == 0)
				Fluid().fluid_synth_noteoff(synth, channel, event.data1);
			else
				Fluid().fluid_synth_noteon(synth, channel, event.data1, event.data2);
			break;
		case 0xa0: Fluid().fluid_synth_key_pressure(synth, channel, event.data1, event.data2); break;
		case 0xb0: Fluid().fluid_synth_cc(synth, channel, event.data1, event.data2); break;
		case 0xc0: Fluid().fluid_synth_program_change(synth, channel, event.data1); break;
		case 0xd0: Fluid().fluid_synth_channel_pressure(synth, channel, event.data1); break;
		case 0xe0: Fluid().fluid_synth_pitch_bend(synth, channel, event.data1 | event.data2 << 7); break;
		case 0xf0:
			if (event.status == 0xf0 && event.sysexLength > 0)
			{
				Fluid().fluid_synth_sysex(synth, reinterpret_cast<const char*>(song->sysex.data() + event.sysexOffset),
					int(event.sysexLength), nullptr, nullptr, nullptr, 0);
			}
			break;
		}
	}

	std::shared_ptr<const MidiSong> song;
	int rate;
	int burstVoices = 1;
	fluid_settings_t* fluidSettings = nullptr;
	fluid_synth_t* synth = nullptr;
	size_t next = 0;
	uint64_t position = 0;
	uint64_t loopBase = 0;
	uint64_t tail = 0;
	bool looping = false;
	bool eventsDone = false;
	bool ended = false;
};

}

namespace tonary
{

std::unique_ptr<SongPlayer> MakeMidiPlayer(std::shared_ptr<const MidiSong> song, int device,
	const std::string& deviceArguments, int sampleRate)
{
	const FluidLibrary& fluid = Fluid();
	if (!fluid.available())
	{
		// The engine names the song and this reason; sound and the other
		// kinds of music play on.
		SetError("MIDI synthesis is off: " + fluid.failure);
		return nullptr;
	}
	const Settings settings = SettingsSnapshot();
	const int wanted = device == -1 ? DeviceForId(settings.Int(MidiDevice)) : device;
	if (wanted != 4)
	{
		const char* name = DeviceName(wanted);
		QueueMessage(SeverityWarning, name != nullptr
				? std::string(name) + " is not available; playing on FluidSynth"
				: "MIDI device " + std::to_string(wanted) + " is not available; playing on FluidSynth");
	}
	const std::string soundFont =
		ResolveSoundFont(!deviceArguments.empty() ? deviceArguments : settings.String(FluidSoundFont));
	if (soundFont.empty()) return nullptr;
	if (sampleRate <= 0) sampleRate = settings.Int(FluidSampleRate);
	if (sampleRate <= 0) sampleRate = DefaultSampleRate;
	auto player = std::make_unique<MidiPlayer>(std::move(song), sampleRate);
	if (!player->Open(soundFont, settings)) return nullptr;
	return player;
}

std::unique_ptr<SongPlayer> OpenMidiPlayer(const std::vector<uint8_t>& data, int kind, int device,
	const std::string& deviceArguments)
{
	std::shared_ptr<const MidiSong> song = kind == TONARY_MIDI_MUS ? ReadMus(data.data(), data.size())
										   : ReadStandardMidi(data.data(), data.size());
	if (song == nullptr) return nullptr;
	return MakeMidiPlayer(std::move(song), device, deviceArguments, 0);
}

}
