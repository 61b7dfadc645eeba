// The output that plays nothing: sound off, or no device to play on.

#include "common/audio/sound/sound_renderer.h"
#include "utility/printf.h"

namespace
{

class NullSoundRenderer : public SoundRenderer
{
public:
	bool IsNull() override { return true; }
	void SetSfxVolume(float) override {}
	void SetMusicVolume(float) override {}
	SoundHandle LoadSound(uint8_t*, int, int, int) override { return {}; }
	SoundHandle LoadSoundRaw(uint8_t*, int, int, int, int, int, int) override { return {}; }
	void UnloadSound(SoundHandle) override {}
	unsigned int GetMSLength(SoundHandle) override { return 250; }
	unsigned int GetSampleLength(SoundHandle) override { return 0; }
	float GetOutputRate() override { return 11025; }
	SoundStream* CreateStream(SoundStreamCallback, int, int, int, void*) override { return nullptr; }
	FISoundChannel* StartSound(SoundHandle, float, float, int, FISoundChannel*, float) override { return nullptr; }
	FISoundChannel* StartSound3D(SoundHandle, SoundListener*, float, FRolloffInfo*, float, float, int,
		const TVector3<float>&, const TVector3<float>&, int, int, FISoundChannel*, float) override
	{
		return nullptr;
	}
	void StopChannel(FISoundChannel*) override {}
	void ChannelVolume(FISoundChannel*, float) override {}
	void ChannelPitch(FISoundChannel*, float) override {}
	void MarkStartTime(FISoundChannel*, float) override {}
	unsigned int GetPosition(FISoundChannel*) override { return 0; }
	float GetAudibility(FISoundChannel*) override { return 0; }
	void Sync(bool) override {}
	void SetSfxPaused(bool, int) override {}
	void SetInactive(EInactiveState) override {}
	void UpdateSoundParams3D(SoundListener*, FISoundChannel*, bool, const TVector3<float>&,
		const TVector3<float>&) override
	{
	}
	void UpdateListener(SoundListener*) override {}
	void UpdateSounds() override {}
	bool IsValid() override { return true; }
	void PrintStatus() override { Printf("Null sound module active.\n"); }
	void PrintDriversList() override { Printf("Null sound module uses no drivers.\n"); }
	FString GatherStats() override { return "Null sound module has no stats."; }
};

}

SoundRenderer* CreateNullSoundRenderer()
{
	return new NullSoundRenderer;
}
