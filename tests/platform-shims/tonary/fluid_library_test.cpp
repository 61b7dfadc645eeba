// FluidSynth is opened when the first MIDI song plays: a library that is
// missing or lacks a function turns MIDI synthesis off with a reason naming
// it, and leaves no half-filled table behind.

#include <gtest/gtest.h>

#include <string>

#include "tonary/src/fluid_library.h"

namespace
{

TEST(TonaryFluidLibrary, AMissingOrForeignLibraryLeavesMidiOffWithItsReason)
{
	const struct
	{
		const char* name;
		const char* reason;
	} cases[] = {
		{ "libvelmor-no-such-library.so.3", "libvelmor-no-such-library.so.3: cannot open shared object file" },
		// Loads, but is another library.
		{ "libz.so.1", "libz.so.1 lacks the function delete_fluid_settings" },
	};
	for (const auto& c : cases)
	{
		tonary::FluidLibrary library;
		tonary::LoadFluidLibrary(library, c.name);
		EXPECT_FALSE(library.available()) << c.name;
		EXPECT_NE(library.failure.find(c.reason), std::string::npos) << library.failure;
		EXPECT_EQ(library.new_fluid_synth, nullptr) << c.name;
		EXPECT_EQ(library.delete_fluid_settings, nullptr) << c.name;
	}
}

TEST(TonaryFluidLibrary, TheInstalledLibraryServesEveryFunction)
{
	const tonary::FluidLibrary& fluid = tonary::Fluid();
	ASSERT_TRUE(fluid.available()) << fluid.failure;
	fluid_settings_t* settings = fluid.new_fluid_settings();
	ASSERT_NE(settings, nullptr);
	EXPECT_EQ(fluid.fluid_settings_setint(settings, "synth.polyphony", 16), FLUID_OK);
	fluid.delete_fluid_settings(settings);
}

}
