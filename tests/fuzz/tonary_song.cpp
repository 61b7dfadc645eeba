// The music library opening a song from outside bytes (any format: MIDI,
// MUS, modules, chiptunes, sound files) and rendering a little of it. The
// first byte picks whether the song loops and how much is rendered.

#include <tonary.h>

#include <cstdlib>
#include <vector>

#include "platform-shims/tonary/tonary_fixtures.h"

#include "fuzz/library_leaks.h"

#ifdef VELMOR_FUZZ_CAMPAIGN
extern "C" const char* __lsan_default_suppressions()
{
	return LibraryLeakSuppressions;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool quiet = [] {
		TonaryCallbacks callbacks {};
		callbacks.Message = [](int severity, const char*) {
			// Song data must never be reported as fatal.
			if (severity >= 666) abort();
		};
		// Small buffers and the small soundfont keep each run short.
		ChangeMusicSettingInt(50, nullptr, 16, nullptr);
		ChangeMusicSettingString(2002, nullptr, "/usr/share/sounds/sf2/TimGM6mb.sf2");
		Tonary_SetCallbacks(&callbacks);
		return true;
	}();
	(void)quiet;
	if (size < 1) return 0;
	const uint8_t selector = data[0];
	TonarySong song = Tonary_OpenSong(tonarytest::MemoryReader(std::vector<uint8_t>(data + 1, data + size)), -1, "");
	if (song == nullptr) return 0;
	if (Tonary_Start(song, selector >> 4, selector & 1))
	{
		std::vector<float> buffer(4096);
		for (int i = 0; i < ((selector >> 1) & 7) + 1; i++)
		{
			if (!Tonary_FillStream(song, buffer.data(), int(buffer.size() * sizeof(float)))) break;
		}
		Tonary_GetStats(song);
	}
	Tonary_Close(song);
	return 0;
}
