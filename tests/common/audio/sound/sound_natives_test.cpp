// The sound natives every script object has: the packed channel of S_Sound
// and S_StartSound's flags.

#include <gtest/gtest.h>

#include <cstring>

#include "common/audio/sound/recording_renderer.h"
#include "scripting/vm/natives.h"

using namespace soundtest;

namespace
{

VMNativeEntryFunc Native(const char* name)
{
	if (NativeFunctionTable.Size() == 0) InitImports();
	for (const NativeFunctionRecord& record : NativeFunctionTable)
	{
		if (strcmp(record.ClassName, "DObject") == 0 && strcmp(record.FunctionName, name) == 0) return record.Entry;
	}
	return nullptr;
}

}

TEST(SoundNatives, StartSoundsNowhere)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("ui/click", 1);
	auto sound = Native("S_Sound");
	ASSERT_NE(sound, nullptr);
	VMValue packed[] = { VMValue(id.index()), VMValue(0x22), VMValue(1.0), VMValue(0.0), VMValue(0.0), VMValue(0.0) };
	sound(packed, 6, nullptr, 0);
	FSoundChan* channel = fixture.engine.GetChannels();
	ASSERT_NE(channel, nullptr);
	EXPECT_EQ(channel->EntChannel, 2);
	EXPECT_TRUE(channel->ChanFlags & ChanUI);

	auto start = Native("S_StartSound");
	ASSERT_NE(start, nullptr);
	VMValue flagged[] = { VMValue(id.index()), VMValue(5), VMValue(int(ChanLoop)), VMValue(0.5), VMValue(0.0),
		VMValue(0.0), VMValue(0.0) };
	start(flagged, 7, nullptr, 0);
	channel = fixture.engine.GetChannels();
	EXPECT_EQ(channel->EntChannel, 5);
	EXPECT_TRUE(channel->ChanFlags & ChanLoop);
	EXPECT_FLOAT_EQ(fixture.renderer.starts.back().volume, 0.5f);
}
