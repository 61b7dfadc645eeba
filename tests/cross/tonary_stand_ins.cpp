// The music library layer (platform-shims/tonary) needs libsndfile,
// FluidSynth, libxmp and libgme, which have no aarch64 build here. The
// cross checks and the headless demo checker play with no sound and no
// music: every song and decoder fails to open, as with data the libraries
// refuse, and settings are taken without effect.

#include <tonary.h>

namespace
{

const char* const NoLibrary = "this build has no music library";

}

extern "C"
{
void Tonary_SetCallbacks(const TonaryCallbacks* callbacks) {}
void Tonary_SetGenMidi(const uint8_t* instruments) {}
void Tonary_SetDmxGus(const uint8_t* data, long size) {}
void Tonary_SetWgOpn(const uint8_t* data, long size) {}

TonarySong Tonary_OpenSong(TonaryCustomReader_* reader, int device, const char* deviceArguments)
{
	// The library owns the reader from the call on.
	if (reader != nullptr && reader->close != nullptr)
	{
		reader->close(reader);
	}
	return nullptr;
}

int Tonary_Start(TonarySong song, int subsong, int loop) { return 0; }
int Tonary_SetSubsong(TonarySong song, int subsong) { return 0; }
void Tonary_Stop(TonarySong song) {}
void Tonary_Close(TonarySong song) {}
void Tonary_Pause(TonarySong song) {}
void Tonary_Resume(TonarySong song) {}
void Tonary_Update(TonarySong song) {}
void Tonary_VolumeChanged(TonarySong song) {}
int Tonary_IsPlaying(TonarySong song) { return 0; }
int Tonary_IsLooping(TonarySong song) { return 0; }
int Tonary_IsMIDI(TonarySong song) { return 0; }
const char* Tonary_GetStats(TonarySong song) { return ""; }
const char* Tonary_GetLastError(void) { return NoLibrary; }

void Tonary_GetStreamInfo(TonarySong song, int* bufferBytes, int* sampleRate, int* channels)
{
	*bufferBytes = 0;
	*sampleRate = 44100;
	*channels = 2;
}

int Tonary_FillStream(TonarySong song, void* buffer, int bytes) { return 0; }
int Tonary_IdentifyMIDIType(const uint8_t* header, int size) { return TONARY_MIDI_NONE; }
TonaryMIDISource Tonary_CreateMIDISource(const uint8_t* data, long size, int kind) { return nullptr; }
void Tonary_FreeMIDISource(TonaryMIDISource source) {}
int Tonary_WriteSMF(TonaryMIDISource source, const char* fileName, int repeats) { return 0; }

int Tonary_MIDIDumpWave(TonaryMIDISource source, int device, const char* soundFont, const char* fileName, int subsong,
	int sampleRate)
{
	return 0;
}

int ChangeMusicSettingInt(int id, TonarySong song, int value, int* accepted)
{
	if (accepted != nullptr) *accepted = value;
	return 0;
}

int ChangeMusicSettingFloat(int id, TonarySong song, float value, float* accepted)
{
	if (accepted != nullptr) *accepted = value;
	return 0;
}

int ChangeMusicSettingString(int id, TonarySong song, const char* value) { return 0; }

const TonaryMidiDevice* Tonary_GetMidiDevices(int* count)
{
	*count = 0;
	return nullptr;
}

int Tonary_GetADLBanks(const char* const** names)
{
	*names = nullptr;
	return 0;
}

SoundDecoder* CreateDecoder(const uint8_t* data, size_t size, int isStatic) { return nullptr; }

void SoundDecoder_GetInfo(SoundDecoder* decoder, int* sampleRate, ChannelConfig_* channels, SampleType_* type)
{
	*sampleRate = 0;
	*channels = ChannelConfig_Other;
	*type = SampleType_Int16;
}

size_t SoundDecoder_Read(SoundDecoder* decoder, void* buffer, size_t bytes) { return 0; }
void SoundDecoder_Close(SoundDecoder* decoder) {}

int FindLoopTags(const uint8_t* data, size_t size, uint32_t* start, int* startInSamples, uint32_t* end,
	int* endInSamples)
{
	*start = 0;
	*startInSamples = 1;
	*end = TONARY_LOOP_NONE;
	*endInSamples = 1;
	return 0;
}
}
