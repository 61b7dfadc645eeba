// The OpenAL output: opening the device and context, the source pool, EFX,
// shutting down, and what it reports of itself.

#include "common/audio/sound/openal_sound_renderer.h"

#include <cfloat>
#include <cstring>

#include "common/audio/sound/openal_errors.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_volume.h"
#include "common/audio/sound/system_audio_messages.h"
#include "console/cvars.h"
#include "utility/printf.h"

CUSTOM_CVAR(Int, snd_channels, 128, Archived | GlobalSection)
{
	// Fewer voices than this and a busy fight cuts its own sounds off.
	if (self < 64) self = 64;
}
CVAR(String, snd_aldevice, "Default", Archived | GlobalSection)
CVAR(Bool, snd_efx, true, Archived | GlobalSection)
CVAR(String, snd_alresampler, "Default", Archived | GlobalSection)
CVAR(Bool, snd_waterreverb, true, Archived | GlobalSection)

namespace
{

// Without AL_SOFT_deferred_updates the context is suspended instead.
void AL_APIENTRY SuspendContext()
{
	alcSuspendContext(alcGetCurrentContext());
}

void AL_APIENTRY ProcessContext()
{
	alcProcessContext(alcGetCurrentContext());
}

const char* DeviceName(ALCdevice* device)
{
	const char* name = nullptr;
	if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT")) name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
	if (name == nullptr) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
	return name != nullptr ? name : "";
}

template<class Function>
void Fetch(Function& function, const char* name)
{
	function = reinterpret_cast<Function>(alGetProcAddress(name));
}

}

bool CheckALError(const char* file, unsigned line)
{
	const ALenum error = alGetError();
	if (error == AL_NO_ERROR) return false;
	const char* slash = strrchr(file, '/');
	Printf(">>>>>>>>>>>> Received AL error %s (%#x), %s:%u\n", alGetString(error), unsigned(error),
		slash != nullptr ? slash + 1 : file, line);
	return true;
}

bool CheckALCError(ALCdevice* device, const char* file, unsigned line)
{
	const ALCenum error = alcGetError(device);
	if (error == ALC_NO_ERROR) return false;
	const char* slash = strrchr(file, '/');
	Printf(">>>>>>>>>>>> Received ALC error %s (%#x), %s:%u\n", alcGetString(device, error), unsigned(error),
		slash != nullptr ? slash + 1 : file, line);
	return true;
}

OpenALSoundRenderer::OpenALSoundRenderer(OpenALDeviceFactory* factory)
	: Factory(factory != nullptr ? factory : &DefaultFactory)
{
	Printf("I_InitSound: Initializing OpenAL\n");
	QuietSystemAudioMessages();
	if (!OpenDevice()) return;
	if (!CreateContext()) return;

	ALCint mono = 0, stereo = 0;
	Factory->SourceCounts(Device, mono, stereo);
	int count = snd_channels < 2 ? 2 : int(snd_channels);
	if (mono + stereo > 0 && mono + stereo < count) count = mono + stereo;
	for (int i = 0; i < count; i++)
	{
		ALuint source = 0;
		alGenSources(1, &source);
		if (CheckALError(__FILE__, __LINE__)) break;
		Sources.Push(source);
	}
	if (Sources.Size() == 0)
	{
		Printf("\x1cGError: could not generate any sound sources!\n");
		TearDownContext();
		return;
	}
	FreeSources = Sources;
	DPrintf(3, "  Allocated \x1cH%u\x1c- sources\n", Sources.Size());
	WasInWater = false;

	SetUpEFX();
	SetUpResampler();
}

bool OpenALSoundRenderer::OpenDevice()
{
	if (strcasecmp(*snd_aldevice, "Default") != 0)
	{
		Device = Factory->Open(*snd_aldevice);
		if (Device == nullptr) Printf("\x1cHFailed to open device \x1c+%s\x1cH. Trying default.\n", *snd_aldevice);
	}
	if (Device == nullptr) Device = Factory->Open(nullptr);
	if (Device == nullptr)
	{
		Printf("\x1cGCould not open audio device\n");
		return false;
	}
	EFXExt = alcIsExtensionPresent(Device, "ALC_EXT_EFX");
	DisconnectExt = alcIsExtensionPresent(Device, "ALC_EXT_disconnect");
	HRTFExt = alcIsExtensionPresent(Device, "ALC_SOFT_HRTF");
	PauseDeviceExt = alcIsExtensionPresent(Device, "ALC_SOFT_pause_device");
	OutputLimiterExt = alcIsExtensionPresent(Device, "ALC_SOFT_output_limiter");
	Printf("  Opened device \x1cI%s\n", DeviceName(Device));
	ALCint major = 0, minor = 0;
	alcGetIntegerv(Device, ALC_MAJOR_VERSION, 1, &major);
	alcGetIntegerv(Device, ALC_MINOR_VERSION, 1, &minor);
	DPrintf(4, "  ALC Version: \x1cH%d.%d\n", major, minor);
	DPrintf(4, "  ALC Extensions: \x1cI%s\n", alcGetString(Device, ALC_EXTENSIONS));
	return true;
}

bool OpenALSoundRenderer::CreateContext()
{
	std::vector<ALCint> attributes;
	if (snd_samplerate > 0) attributes.insert(attributes.end(), { ALC_FREQUENCY, ALCint(snd_samplerate) });
	const int channels = snd_channels < 2 ? 2 : int(snd_channels);
	attributes.insert(attributes.end(), { ALC_MONO_SOURCES, channels - 1, ALC_STEREO_SOURCES, 1 });
	if (HRTFExt)
	{
		attributes.insert(attributes.end(),
			{ ALC_HRTF_SOFT, snd_hrtf == 0 ? ALC_FALSE : snd_hrtf > 0 ? ALC_TRUE : ALC_DONT_CARE_SOFT });
	}
	if (OutputLimiterExt) attributes.insert(attributes.end(), { ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE });
	Factory->AddContextAttributes(attributes);
	attributes.push_back(0);

	Context = alcCreateContext(Device, attributes.data());
	if (Context == nullptr || alcMakeContextCurrent(Context) == ALC_FALSE)
	{
		Printf("\x1cG  Failed to setup context: %s\n", alcGetString(Device, alcGetError(Device)));
		if (Context != nullptr) alcDestroyContext(Context);
		Context = nullptr;
		alcCloseDevice(Device);
		Device = nullptr;
		return false;
	}

	const char* version = alGetString(AL_VERSION);
	if (version == nullptr || strstr(version, "ALSOFT") == nullptr)
	{
		Printf("\x1cG  You are using an unsupported OpenAL implementation\n"
			   "  Install OpenAL Soft library for a better experience\n");
	}
	DPrintf(4, "  Vendor: \x1cI%s\n", alGetString(AL_VENDOR));
	DPrintf(4, "  Renderer: \x1cI%s\n", alGetString(AL_RENDERER));
	DPrintf(4, "  Version: \x1cI%s\n", version);
	DPrintf(4, "  Extensions: \x1cI%s\n", alGetString(AL_EXTENSIONS));

	SourceDistanceModelExt = alIsExtensionPresent("AL_EXT_source_distance_model");
	SourceRadiusExt = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS");
	DeferredUpdatesExt = alIsExtensionPresent("AL_SOFT_deferred_updates");
	LoopPointsExt = alIsExtensionPresent("AL_SOFT_loop_points");
	SourceLatencyExt = alIsExtensionPresent("AL_SOFT_source_latency");
	SourceResamplerExt = alIsExtensionPresent("AL_SOFT_source_resampler");
	SourceSpatializeExt = alIsExtensionPresent("AL_SOFT_source_spatialize");

	alSpeedOfSound(343.3f);
	if (EFXExt) alListenerf(AL_METERS_PER_UNIT, 1.0f);
	alDistanceModel(AL_INVERSE_DISTANCE);
	if (SourceDistanceModelExt) alEnable(AL_SOURCE_DISTANCE_MODEL);

	if (DeferredUpdatesExt)
	{
		LPALDEFERUPDATESSOFT defer = nullptr;
		LPALPROCESSUPDATESSOFT process = nullptr;
		Fetch(defer, "alDeferUpdatesSOFT");
		Fetch(process, "alProcessUpdatesSOFT");
		DeferUpdates = defer;
		ProcessUpdates = process;
	}
	if (DeferUpdates == nullptr || ProcessUpdates == nullptr)
	{
		DeferUpdates = SuspendContext;
		ProcessUpdates = ProcessContext;
	}
	if (SourceLatencyExt) Fetch(alGetSourcei64vSOFT, "alGetSourcei64vSOFT");
	if (SourceResamplerExt) Fetch(alGetStringiSOFT, "alGetStringiSOFT");
	if (PauseDeviceExt)
	{
		alcDevicePauseSOFT = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(Device, "alcDevicePauseSOFT"));
		alcDeviceResumeSOFT =
			reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(Device, "alcDeviceResumeSOFT"));
	}

	if (CheckALError(__FILE__, __LINE__))
	{
		TearDownContext();
		return false;
	}
	return true;
}

void OpenALSoundRenderer::SetUpEFX()
{
	if (!snd_efx || !EFXExt) return;
	Fetch(alGenEffects, "alGenEffects");
	Fetch(alDeleteEffects, "alDeleteEffects");
	Fetch(alIsEffect, "alIsEffect");
	Fetch(alEffecti, "alEffecti");
	Fetch(alEffectiv, "alEffectiv");
	Fetch(alEffectf, "alEffectf");
	Fetch(alEffectfv, "alEffectfv");
	Fetch(alGetEffecti, "alGetEffecti");
	Fetch(alGetEffectiv, "alGetEffectiv");
	Fetch(alGetEffectf, "alGetEffectf");
	Fetch(alGetEffectfv, "alGetEffectfv");
	Fetch(alGenFilters, "alGenFilters");
	Fetch(alDeleteFilters, "alDeleteFilters");
	Fetch(alIsFilter, "alIsFilter");
	Fetch(alFilteri, "alFilteri");
	Fetch(alFilteriv, "alFilteriv");
	Fetch(alFilterf, "alFilterf");
	Fetch(alFilterfv, "alFilterfv");
	Fetch(alGetFilteri, "alGetFilteri");
	Fetch(alGetFilteriv, "alGetFilteriv");
	Fetch(alGetFilterf, "alGetFilterf");
	Fetch(alGetFilterfv, "alGetFilterfv");
	Fetch(alGenAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots");
	Fetch(alDeleteAuxiliaryEffectSlots, "alDeleteAuxiliaryEffectSlots");
	Fetch(alIsAuxiliaryEffectSlot, "alIsAuxiliaryEffectSlot");
	Fetch(alAuxiliaryEffectSloti, "alAuxiliaryEffectSloti");
	Fetch(alAuxiliaryEffectSlotiv, "alAuxiliaryEffectSlotiv");
	Fetch(alAuxiliaryEffectSlotf, "alAuxiliaryEffectSlotf");
	Fetch(alAuxiliaryEffectSlotfv, "alAuxiliaryEffectSlotfv");
	Fetch(alGetAuxiliaryEffectSloti, "alGetAuxiliaryEffectSloti");
	Fetch(alGetAuxiliaryEffectSlotiv, "alGetAuxiliaryEffectSlotiv");
	Fetch(alGetAuxiliaryEffectSlotf, "alGetAuxiliaryEffectSlotf");
	Fetch(alGetAuxiliaryEffectSlotfv, "alGetAuxiliaryEffectSlotfv");
	if (alGenEffects == nullptr || alDeleteEffects == nullptr || alEffecti == nullptr || alGenFilters == nullptr ||
		alDeleteFilters == nullptr || alFilteri == nullptr || alFilterf == nullptr ||
		alGenAuxiliaryEffectSlots == nullptr || alDeleteAuxiliaryEffectSlots == nullptr ||
		alAuxiliaryEffectSloti == nullptr || alEffectf == nullptr || alEffectfv == nullptr)
	{
		return;
	}

	ALuint probe = 0;
	alGenEffects(1, &probe);
	if (!CheckALError(__FILE__, __LINE__))
	{
		alEffecti(probe, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
		if (alGetError() == AL_NO_ERROR) DPrintf(4, "  EAX Reverb found\n");
		alEffecti(probe, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
		if (alGetError() == AL_NO_ERROR) DPrintf(4, "  Standard Reverb found\n");
		alDeleteEffects(1, &probe);
		alGetError();
	}

	alGenAuxiliaryEffectSlots(1, &EnvSlot);
	alGenFilters(2, EnvFilters);
	bool ok = alGetError() == AL_NO_ERROR;
	if (ok)
	{
		alFilteri(EnvFilters[0], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
		alFilteri(EnvFilters[1], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
		ok = alGetError() == AL_NO_ERROR;
	}
	if (ok)
	{
		DPrintf(4, "  Lowpass found\n");
		Printf("  EFX enabled\n");
		return;
	}
	alDeleteFilters(2, EnvFilters);
	alDeleteAuxiliaryEffectSlots(1, &EnvSlot);
	alGetError();
	EnvFilters[0] = EnvFilters[1] = 0;
	EnvSlot = 0;
}

void OpenALSoundRenderer::SetUpResampler()
{
	if (!SourceResamplerExt || alGetStringiSOFT == nullptr || strcasecmp(*snd_alresampler, "Default") == 0) return;
	const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
	for (ALint i = 0; i < count; i++)
	{
		const char* name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
		if (name != nullptr && strcmp(name, *snd_alresampler) == 0)
		{
			for (ALuint source : Sources) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, i);
			CheckALError(__FILE__, __LINE__);
			return;
		}
	}
	Printf("\x1cGFailed to find resampler \x1cI%s\n", *snd_alresampler);
}

void OpenALSoundRenderer::TearDownContext()
{
	alcMakeContextCurrent(nullptr);
	if (Context != nullptr) alcDestroyContext(Context);
	Context = nullptr;
	if (Device != nullptr) alcCloseDevice(Device);
	Device = nullptr;
}

OpenALSoundRenderer::~OpenALSoundRenderer()
{
	if (Device == nullptr) return;
	if (StreamThread.joinable())
	{
		{
			std::lock_guard<std::mutex> lock(StreamMutex);
			QuitThread = true;
		}
		StreamWake.notify_all();
		StreamThread.join();
	}
	while (Streams.Size() > 0) delete Streams[0];

	if (Sources.Size() > 0) alDeleteSources(ALsizei(Sources.Size()), Sources.Data());
	Sources.Clear();
	FreeSources.Clear();
	PausableSources.Clear();
	ReverbSources.Clear();
	EffectSources.Clear();
	for (auto& [id, effect] : EnvEffects) alDeleteEffects(1, &effect);
	EnvEffects.clear();
	if (EnvSlot != 0) alDeleteAuxiliaryEffectSlots(1, &EnvSlot);
	if (EnvFilters[0] != 0) alDeleteFilters(2, EnvFilters);
	EnvSlot = 0;
	EnvFilters[0] = EnvFilters[1] = 0;
	TearDownContext();
}

float OpenALSoundRenderer::GetOutputRate()
{
	ALCint rate = 0;
	alcGetIntegerv(Device, ALC_FREQUENCY, 1, &rate);
	return rate > 0 ? float(rate) : 44100.f;
}

void OpenALSoundRenderer::PrintStatus()
{
	Printf("Output device: \x1cI%s\n", DeviceName(Device));
	ALCint rate = 0, major = 0, minor = 0, mono = 0, stereo = 0;
	alcGetIntegerv(Device, ALC_FREQUENCY, 1, &rate);
	alcGetIntegerv(Device, ALC_MAJOR_VERSION, 1, &major);
	alcGetIntegerv(Device, ALC_MINOR_VERSION, 1, &minor);
	alcGetIntegerv(Device, ALC_MONO_SOURCES, 1, &mono);
	alcGetIntegerv(Device, ALC_STEREO_SOURCES, 1, &stereo);
	Printf("Device sample rate: \x1cH%d\x1c-hz\n", rate);
	Printf("ALC Version: \x1cH%d.%d\n", major, minor);
	Printf("ALC Extensions: \x1cI%s\n", alcGetString(Device, ALC_EXTENSIONS));
	Printf("Available sources: \x1cH%d\x1c- (\x1cH%d\x1c- mono, \x1cH%d\x1c- stereo)\n", mono + stereo, mono, stereo);
	if (EFXExt)
	{
		ALCint efxMajor = 0, efxMinor = 0, sends = 0;
		alcGetIntegerv(Device, ALC_EFX_MAJOR_VERSION, 1, &efxMajor);
		alcGetIntegerv(Device, ALC_EFX_MINOR_VERSION, 1, &efxMinor);
		alcGetIntegerv(Device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
		Printf("EFX Version: \x1cH%d.%d\n", efxMajor, efxMinor);
		Printf("Auxiliary sends: \x1cH%d\n", sends);
	}
	else
	{
		Printf("EFX not found\n");
	}
	Printf("Vendor: \x1cI%s\n", alGetString(AL_VENDOR));
	Printf("Renderer: \x1cI%s\n", alGetString(AL_RENDERER));
	Printf("Version: \x1cI%s\n", alGetString(AL_VERSION));
	Printf("Extensions: \x1cI%s\n", alGetString(AL_EXTENSIONS));
}

FString OpenALSoundRenderer::GatherStats()
{
	ALCint refresh = 1;
	alcGetIntegerv(Device, ALC_REFRESH, 1, &refresh);
	if (refresh <= 0) refresh = 1;
	unsigned active;
	{
		std::lock_guard<std::mutex> lock(StreamMutex);
		active = EffectSources.Size() + Streams.Size();
	}
	FString text;
	text.Format("%u sources (\x1cK%u\x1c- active, \x1cK%u\x1c- free), Update interval: \x1cK%.1f\x1c-ms",
		Sources.Size(), active, FreeSources.Size(), 1000.f / float(refresh));
	return text;
}

void OpenALSoundRenderer::PrintDriversList()
{
	const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
	const char* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
	if (list == nullptr)
	{
		Printf("\x1cKFailed to retrieve device list: %s\n", alcGetString(nullptr, alcGetError(nullptr)));
		return;
	}
	const char* current = Device != nullptr ? alcGetString(Device, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER)
											: nullptr;
	if (current == nullptr)
	{
		Printf("\x1cKFailed to retrieve device name: %s\n", alcGetString(Device, alcGetError(Device)));
		return;
	}
	const bool defaultChosen = strcmp(*snd_aldevice, "Default") == 0;
	Printf("%c%s%2d. %s\n", ' ', defaultChosen ? "\x1c+" : "", 0, "Default");
	for (int index = 1; *list != 0; index++, list += strlen(list) + 1)
	{
		Printf("%c%s%2d. %s\n", strcmp(list, current) == 0 ? '*' : ' ', strcmp(list, *snd_aldevice) == 0 ? "\x1c+" : "",
			index, list);
	}
}

TArray<FString> I_ListALDevices()
{
	TArray<FString> names;
	// With sound off the menus' start-up must not reach the sound library: a
	// program may be built without one (the headless demo checker), and a
	// player who turned sound off asked for no device.
	if (!I_SoundDeviceOpen()) return names;
	const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
	const char* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
	if (list == nullptr)
	{
		Printf("Failed to get device list: %s\n", alcGetString(nullptr, alcGetError(nullptr)));
		return names;
	}
	for (; *list != 0; list += strlen(list) + 1) names.Push(list);
	return names;
}

TArray<FString> I_ListALResamplers()
{
	TArray<FString> names;
	if (!I_SoundDeviceOpen() || alcGetCurrentContext() == nullptr || !alIsExtensionPresent("AL_SOFT_source_resampler")) return names;
	auto getStringi = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
	if (getStringi == nullptr) return names;
	const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
	for (ALint i = 0; i < count; i++)
	{
		const char* name = getStringi(AL_RESAMPLER_NAME_SOFT, i);
		if (name != nullptr) names.Push(name);
	}
	return names;
}

SoundRenderer* CreateOpenALSoundRenderer()
{
	return new OpenALSoundRenderer();
}
