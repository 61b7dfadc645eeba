// The OpenAL output on OpenAL Soft's null device ("No Output") or on a
// loopback device the test renders itself: start-up and failure, loading,
// streams, and the listener with its reverb and under-water treatment.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/audio/sound/openal_sound_renderer.h"
#include "common/audio/sound/reverb.h"
#include "console/cvars.h"
#include "common/audio/sound/recording_renderer.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "common/audio/sound/sound_volume.h"

using namespace soundtest;

namespace
{

bool OnNullDriver()
{
	const char* drivers = getenv("ALSOFT_DRIVERS");
	return drivers != nullptr && strcmp(drivers, "null") == 0;
}

#define REQUIRE_NULL_DRIVER() \
	if (!OnNullDriver()) GTEST_SKIP() << "needs OpenAL Soft's null driver: run with ALSOFT_DRIVERS=null (as CTest does)"

// A loopback device the test renders by hand: 44100 Hz float stereo.
class LoopbackFactory : public OpenALDeviceFactory
{
public:
	int reportedSources = 0; // a mono + stereo sum to report instead of the device's
	bool connected = true;

	ALCdevice* Open(const char* name) override
	{
		auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
		return open != nullptr ? open(name) : nullptr;
	}
	void AddContextAttributes(std::vector<ALCint>& attributes) override
	{
		attributes.insert(attributes.end(), { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
			ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100 });
	}
	void SourceCounts(ALCdevice* device, ALCint& mono, ALCint& stereo) override
	{
		if (reportedSources > 0)
		{
			mono = reportedSources - 1;
			stereo = 1;
			return;
		}
		OpenALDeviceFactory::SourceCounts(device, mono, stereo);
	}
	bool IsConnected(ALCdevice*) override { return connected; }

	static void Render(ALCdevice* device, int frames)
	{
		auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
		std::vector<float> samples(size_t(frames) * 2);
		render(device, samples.data(), frames);
	}
};

// The test's sound engine with the OpenAL output in place of the recording
// one.
class OpenALFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		savedEngine = GlobalSoundEngine;
		savedRenderer = soundRenderer;
		GlobalSoundEngine = &engine;
		engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	}
	void TearDown() override
	{
		engine.Clear();
		engine.Shutdown();
		soundRenderer = nullptr;
		delete renderer;
		GlobalSoundEngine = savedEngine;
		soundRenderer = savedRenderer;
	}
	OpenALSoundRenderer* Open(OpenALDeviceFactory* factory)
	{
		renderer = new OpenALSoundRenderer(factory);
		soundRenderer = renderer;
		return renderer;
	}
	FSoundID Define(const char* name, int lump)
	{
		engine.lumps[lump] = DmxSound(4000);
		const FSoundID id(engine.AddSoundLump(name, lump, 0, -1, 0));
		engine.HashSounds();
		return id;
	}
	float SourcePitch(FSoundChan* channel)
	{
		ALfloat pitch = 0;
		alGetSourcef(ALuint(reinterpret_cast<uintptr_t>(channel->VoiceHandle)), AL_PITCH, &pitch);
		return pitch;
	}

	TestSoundEngine engine;
	LoopbackFactory loopback;
	OpenALSoundRenderer* renderer = nullptr;
	SoundEngine* savedEngine = nullptr;
	SoundRenderer* savedRenderer = nullptr;
};

std::vector<uint8_t> ReadFile(const char* path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A 16-bit PCM WAVE file of `channels` channels with `frames` silent frames.
std::vector<uint8_t> WaveFile(int channels, int frames)
{
	const uint32_t dataBytes = uint32_t(channels * 2 * frames);
	std::vector<uint8_t> bytes;
	auto put = [&](uint32_t value, int size) {
		for (int i = 0; i < size; i++) bytes.push_back(uint8_t(value >> (8 * i)));
	};
	bytes.insert(bytes.end(), { 'R', 'I', 'F', 'F' });
	put(36 + dataBytes, 4);
	bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
	put(16, 4);
	put(1, 2);
	put(uint32_t(channels), 2);
	put(22050, 4);
	put(22050u * uint32_t(channels) * 2, 4);
	put(uint32_t(channels) * 2, 2);
	put(16, 2);
	bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
	put(dataBytes, 4);
	bytes.resize(bytes.size() + dataBytes, 0);
	return bytes;
}

class StartOutput
{
public:
	explicit StartOutput(const char* device = "Default") : savedBackend(*snd_backend), savedDevice(*snd_aldevice)
	{
		snd_backend = "openal";
		snd_aldevice = device;
		I_InitSound();
	}
	~StartOutput()
	{
		I_CloseSound();
		snd_backend = savedBackend.GetChars();
		snd_aldevice = savedDevice.GetChars();
	}

private:
	FString savedBackend, savedDevice;
};

}

TEST(OpenALOutput, StartsOnTheNullDriver)
{
	REQUIRE_NULL_DRIVER();
	PrintCapture capture;
	{
		StartOutput start;
		const std::string text = capture.Take();
		EXPECT_EQ(text.find("I_InitSound: Initializing OpenAL\n"), 0u) << text;
		EXPECT_NE(text.find("  Opened device \x1cINo Output\n"), std::string::npos) << text;
		EXPECT_NE(text.find("  EFX enabled\n"), std::string::npos) << text;
		EXPECT_EQ(text.find("unsupported OpenAL implementation"), std::string::npos) << text;
		ASSERT_NE(soundRenderer, nullptr);
		EXPECT_FALSE(soundRenderer->IsNull());
		testsupport::RunCommand("snd_status");
		EXPECT_EQ(capture.Take().find("Output device: \x1cINo Output\n"), 0u);
		testsupport::RunCommand("snd_listdrivers");
		EXPECT_EQ(capture.Take(), " \x1c+ 0. Default\n* 1. No Output\n");
		EXPECT_TRUE(I_SoundDeviceOpen());
		const TArray<FString> devices = I_ListALDevices();
		ASSERT_EQ(devices.Size(), 1u);
		EXPECT_STREQ(devices[0].GetChars(), "No Output");
		EXPECT_NE(soundRenderer->GatherStats().IndexOf("sources ("), -1);
	}

	// An unknown device name falls back to the default one.
	StartOutput start("Bogus");
	const std::string text = capture.Take();
	EXPECT_NE(text.find("\x1cHFailed to open device \x1c+" "Bogus\x1cH. Trying default.\n"), std::string::npos) << text;
	EXPECT_NE(text.find("  Opened device \x1cINo Output\n"), std::string::npos) << text;
}

// The test_sound_no_device entry runs this with ALSOFT_DRIVERS=wave and no
// file to write, where no device can be opened.
TEST(OpenALNoDevice, FallsBackToTheNullOutput)
{
	const char* drivers = getenv("ALSOFT_DRIVERS");
	if (drivers == nullptr || strcmp(drivers, "wave") != 0)
		GTEST_SKIP() << "runs with ALSOFT_DRIVERS=wave (the test_sound_no_device entry)";
	PrintCapture capture;
	StartOutput start;
	EXPECT_EQ(capture.Take(), "I_InitSound: Initializing OpenAL\n\x1cGCould not open audio device\n"
							  "\x1cGSound init failed. Using nosound.\n");
	ASSERT_NE(soundRenderer, nullptr);
	EXPECT_TRUE(soundRenderer->IsNull());
}

TEST_F(OpenALFixture, SourceCountFollowsTheDevice)
{
	loopback.reportedSources = 2;
	ASSERT_TRUE(Open(&loopback)->IsValid());
	EXPECT_EQ(renderer->SourceCount(), 2u);
	EXPECT_EQ(renderer->FreeSourceCount(), 2u);
}

TEST_F(OpenALFixture, LoadsRawSoundsWithLoopPoints)
{
	ASSERT_TRUE(Open(&loopback)->IsValid());
	std::vector<uint8_t> samples(2000, 0x80);
	PrintCapture capture;
	EXPECT_FALSE(renderer->LoadSoundRaw(samples.data(), 2000, 11025, 3, 8, 0, 0).isValid());
	EXPECT_EQ(capture.Take(), "Unhandled format: 8 bit, 3 channel, 11025 hz\n");
	EXPECT_FALSE(renderer->LoadSoundRaw(samples.data(), 0, 11025, 1, 8, 0, 0).isValid());

	struct Case
	{
		int start, end;
		ALint expectStart, expectEnd; // the buffer's loop points afterwards
	};
	for (const Case& test : { Case { 0, 0, 0, 2000 }, Case { 100, 50, 100, 2000 }, Case { 100, 500, 100, 500 } })
	{
		const SoundHandle handle = renderer->LoadSoundRaw(samples.data(), 2000, 11025, 1, 8, test.start, test.end);
		ASSERT_TRUE(handle.isValid());
		ALint points[2] = { -1, -1 };
		alGetBufferiv(ALuint(reinterpret_cast<uintptr_t>(handle.data)), AL_LOOP_POINTS_SOFT, points);
		EXPECT_EQ(points[0], test.expectStart) << test.start << " " << test.end;
		EXPECT_EQ(points[1], test.expectEnd) << test.start << " " << test.end;
		EXPECT_EQ(renderer->GetSampleLength(handle), 2000u);
		EXPECT_EQ(renderer->GetMSLength(handle), 181u);
		renderer->UnloadSound(handle);
	}
	// Signed 8-bit samples are flipped into unsigned ones.
	EXPECT_TRUE(renderer->LoadSoundRaw(samples.data(), 2000, 11025, 1, -8, 0, 0).isValid());
}

TEST_F(OpenALFixture, LoadsSoundFiles)
{
	ASSERT_TRUE(Open(&loopback)->IsValid());
	PrintCapture capture;
	std::vector<uint8_t> six = WaveFile(6, 100);
	EXPECT_FALSE(renderer->LoadSound(six.data(), int(six.size())).isValid());
	EXPECT_EQ(capture.Take(), "Unsupported audio format: (invalid channel config), Signed 16-bit\n");

	std::vector<uint8_t> ogg = ReadFile(SOUND_TEST_DATA "/loop_points.ogg");
	ASSERT_FALSE(ogg.empty());
	const SoundHandle tagged = renderer->LoadSound(ogg.data(), int(ogg.size()));
	ASSERT_TRUE(tagged.isValid());
	ALint points[2] = { -1, -1 };
	alGetBufferiv(ALuint(reinterpret_cast<uintptr_t>(tagged.data)), AL_LOOP_POINTS_SOFT, points);
	EXPECT_EQ(points[0], 1000);
	EXPECT_EQ(points[1], 20000);
	EXPECT_EQ(renderer->GetSampleLength(tagged), 22050u);

	std::vector<uint8_t> junk(64, 7);
	EXPECT_FALSE(renderer->LoadSound(junk.data(), int(junk.size())).isValid());
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(OpenALFixture, StealsTheLowestChannelOnlyForABetterSound)
{
	loopback.reportedSources = 2;
	ASSERT_TRUE(Open(&loopback)->IsValid());
	const FSoundID sound = Define("near", 1);
	TestSource far { { 300, 0, 0 } }, farther { { 400, 0, 0 } }, middle { { 350, 0, 0 } }, beyond { { 500, 0, 0 } };
	FSoundChan* first = engine.StartSound(SourceActor, &far, nullptr, 1, 0, sound, 1, 1);
	FSoundChan* second = engine.StartSound(SourceActor, &farther, nullptr, 1, 0, sound, 1, 1);
	ASSERT_TRUE(first != nullptr && second != nullptr);
	EXPECT_EQ(renderer->FreeSourceCount(), 0u);
	// Farther than the farthest of equal priority: no voice for it.
	FSoundChan* refused = engine.StartSound(SourceActor, &beyond, nullptr, 1, 0, sound, 1, 1);
	EXPECT_TRUE(refused == nullptr || refused->VoiceHandle == nullptr);
	EXPECT_NE(second->VoiceHandle, nullptr);
	// Nearer: it takes the farthest one's source, which waits to be restarted.
	FSoundChan* taken = engine.StartSound(SourceActor, &middle, nullptr, 1, 0, sound, 1, 1);
	ASSERT_NE(taken, nullptr);
	EXPECT_NE(taken->VoiceHandle, nullptr);
	EXPECT_EQ(second->VoiceHandle, nullptr);
	EXPECT_TRUE(second->ChanFlags & ChanEvicted);
	EXPECT_NE(first->VoiceHandle, nullptr);
}

TEST_F(OpenALFixture, PausesAndResumesEffects)
{
	ASSERT_TRUE(Open(&loopback)->IsValid());
	const FSoundID sound = Define("a", 1);
	FSoundChan* playing = engine.StartSound(SourceNone, nullptr, nullptr, 1, ChanLoop, sound, 1, 0);
	FSoundChan* ui = engine.StartSound(SourceNone, nullptr, nullptr, 2, ChanLoop | ChanUI, sound, 1, 0);
	ASSERT_TRUE(playing != nullptr && ui != nullptr);
	auto state = [](FSoundChan* channel) {
		ALint value = 0;
		alGetSourcei(ALuint(reinterpret_cast<uintptr_t>(channel->VoiceHandle)), AL_SOURCE_STATE, &value);
		return value;
	};
	renderer->SetSfxPaused(true, 0);
	renderer->SetSfxPaused(true, 3);
	EXPECT_EQ(state(playing), AL_PAUSED);
	EXPECT_EQ(state(ui), AL_PLAYING);
	renderer->SetSfxPaused(false, 0);
	EXPECT_EQ(state(playing), AL_PAUSED) << "another reason still holds it";
	renderer->SetSfxPaused(false, 3);
	EXPECT_EQ(state(playing), AL_PLAYING);
}

TEST_F(OpenALFixture, OneShotsEndAndFreeTheirSources)
{
	ASSERT_TRUE(Open(&loopback)->IsValid());
	const FSoundID sound = Define("a", 1);
	const size_t free = renderer->FreeSourceCount();
	ASSERT_NE(engine.StartSound(SourceNone, nullptr, nullptr, 1, 0, sound, 1, 0), nullptr);
	EXPECT_EQ(renderer->FreeSourceCount(), free - 1);
	// 4000 samples at 11025 Hz last well under 44100 frames; the engine's
	// first update marks the channel as no longer just started.
	engine.UpdateSounds(0);
	LoopbackFactory::Render(renderer->GetDevice(), 44100);
	engine.UpdateSounds(1);
	EXPECT_EQ(renderer->FreeSourceCount(), free);
	EXPECT_EQ(engine.GetChannels(), nullptr);
}

TEST_F(OpenALFixture, ADisconnectMarksTheDeviceLost)
{
	ASSERT_TRUE(Open(&loopback)->IsValid());
	loopback.connected = false;
	PrintCapture capture;
	// The output reports the loss; the reset, which replaces this output,
	// runs from the music's frame update.
	soundRenderer = renderer;
	EXPECT_FALSE(renderer->IsDeviceLost());
	renderer->UpdateSounds();
	EXPECT_TRUE(renderer->IsDeviceLost());
	renderer->UpdateSounds();
	renderer = nullptr;
	EXPECT_EQ(capture.Take(), "Sound device disconnected; restarting...\n") << "said once";
	I_CloseSound();
}

namespace
{
struct StreamScript
{
	int buffersLeft;
	int calls = 0;
};

bool FillSilence(SoundStream*, void* buffer, int length, void* userdata)
{
	auto* script = static_cast<StreamScript*>(userdata);
	script->calls++;
	if (script->buffersLeft == 0) return false;
	if (script->buffersLeft > 0) script->buffersLeft--;
	memset(buffer, 0, size_t(length));
	return true;
}
}

TEST_F(OpenALFixture, Streams)
{
	REQUIRE_NULL_DRIVER();
	ASSERT_TRUE(Open(nullptr)->IsValid());
	PrintCapture capture;

	StreamScript failing { 0 };
	SoundStream* stream = renderer->CreateStream(FillSilence, 4000, SoundStream::Float, 44100, &failing);
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(static_cast<OpenALSoundStream*>(stream)->DataBufferSize(), 4000u);
	EXPECT_FALSE(stream->Play(false, 1.f));
	EXPECT_TRUE(stream->IsEnded());
	delete stream;

	StreamScript odd { -1 };
	stream = renderer->CreateStream(FillSilence, 4001, SoundStream::Float, 44100, &odd);
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(static_cast<OpenALSoundStream*>(stream)->DataBufferSize(), 4008u);
	ASSERT_TRUE(stream->Play(false, 1.f));
	EXPECT_EQ(stream->GetStats(), "Ready, playing, 44100Hz");
	delete stream;

	// Two buffers of 10 ms, then nothing: the stream plays them out and ends.
	StreamScript shortOne { 2 };
	stream = renderer->CreateStream(FillSilence, 3528, SoundStream::Float, 44100, &shortOne);
	ASSERT_NE(stream, nullptr);
	ASSERT_TRUE(stream->Play(false, 1.f));
	const auto start = std::chrono::steady_clock::now();
	while (!stream->IsEnded() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_TRUE(stream->IsEnded());
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
	delete stream;

	EXPECT_EQ(renderer->CreateStream(FillSilence, 4000, SoundStream::Bits32, 44100, &odd), nullptr);
	EXPECT_EQ(capture.Take(), "Unsupported format: 0x4\n");
}

TEST_F(OpenALFixture, ListenerEnvironmentAndWater)
{
	ASSERT_TRUE(Open(&loopback)->IsValid());
	ASSERT_TRUE(renderer->HasEFX());
	const bool savedWaterReverb = snd_waterreverb;
	snd_waterreverb = true;

	SoundListener listener {};
	listener.valid = false;
	listener.underwater = true;
	renderer->UpdateListener(&listener);
	EXPECT_EQ(renderer->ReverbLoads(), 0);
	EXPECT_EQ(renderer->PreviousEnvironment(), nullptr);

	const FSoundID sound = Define("a", 1);
	FSoundChan* world = engine.StartSound(SourceNone, nullptr, nullptr, 1, ChanLoop, sound, 1, 0);
	FSoundChan* ui = engine.StartSound(SourceNone, nullptr, nullptr, 2, ChanLoop | ChanUI, sound, 1, 0);
	ASSERT_TRUE(world != nullptr && ui != nullptr);
	const float worldPitch = SourcePitch(world), uiPitch = SourcePitch(ui);

	listener.valid = true;
	listener.Environment = S_FindEnvironment("Room");
	renderer->UpdateListener(&listener);
	EXPECT_EQ(renderer->PreviousEnvironment(), S_FindEnvironment("Room"));
	ALfloat gainHF = 0;
	renderer->alGetFilterf(renderer->EnvironmentFilter(0), AL_LOWPASS_GAINHF, &gainHF);
	EXPECT_FLOAT_EQ(gainHF, 0.125f);
	EXPECT_FLOAT_EQ(SourcePitch(world), world->Pitch * 0.7937005f);
	EXPECT_FLOAT_EQ(SourcePitch(ui), uiPitch);
	EXPECT_EQ(renderer->ReverbLoads(), 2) << "the room, then the water";
	EXPECT_NE(renderer->EffectFor(0x1600), 0u) << "the underwater environment (22, 0) has its effect";

	// Selecting the same environment again loads nothing.
	renderer->UpdateListener(&listener);
	EXPECT_EQ(renderer->ReverbLoads(), 2);

	listener.underwater = false;
	renderer->UpdateListener(&listener);
	renderer->alGetFilterf(renderer->EnvironmentFilter(0), AL_LOWPASS_GAINHF, &gainHF);
	EXPECT_FLOAT_EQ(gainHF, 1.f);
	EXPECT_FLOAT_EQ(SourcePitch(world), worldPitch);
	EXPECT_FLOAT_EQ(SourcePitch(ui), uiPitch);

	// Density follows the environment's size cubed.
	for (const auto& [size, density] : { std::pair { 4.f, 1.f }, std::pair { 1.9f, 0.4286875f } })
	{
		ReverbContainer* room = S_FindEnvironment("Room");
		const float savedSize = room->Properties.EnvironmentSize;
		room->Properties.EnvironmentSize = size;
		room->Modified = true;
		renderer->UpdateListener(&listener);
		EXPECT_FALSE(room->Modified);
		ALfloat read = 0;
		renderer->alGetEffectf(renderer->EffectFor(room->ID), AL_EAXREVERB_DENSITY, &read);
		EXPECT_NEAR(read, density, 1e-4) << size;
		room->Properties.EnvironmentSize = savedSize;
		room->Modified = true;
	}
	snd_waterreverb = savedWaterReverb;
}
