// The music library opening a song from outside bytes (any format: MIDI,
// MUS, modules, chiptunes, sound files) and rendering a little of it. The
// first byte picks whether the song loops and how much is rendered.

#include <tonary.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
TonaryCustomReader_* Reader(const uint8_t* data, size_t size)
{
	struct Memory
	{
		std::vector<uint8_t> bytes;
		size_t position = 0;
	};
	auto* reader = new TonaryCustomReader_ {};
	reader->handle = new Memory { std::vector<uint8_t>(data, data + size) };
	reader->read = [](TonaryCustomReader_* self, void* buffer, int count) -> long {
		auto* memory = static_cast<Memory*>(self->handle);
		const size_t taken = std::min(size_t(count), memory->bytes.size() - memory->position);
		memcpy(buffer, memory->bytes.data() + memory->position, taken);
		memory->position += taken;
		return long(taken);
	};
	reader->close = [](TonaryCustomReader_* self) {
		delete static_cast<Memory*>(self->handle);
		delete self;
	};
	return reader;
}
}

// Debian's libsndfile leaks libvorbis's stream information when an Ogg
// Vorbis file turns out damaged while its headers are read; that is the
// library's, and the fuzzer must not stop at it.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool quiet = [] {
		TonaryCallbacks callbacks {};
		callbacks.Message = [](int severity, const char*) {
			// Song data must never be reported as fatal.
			if (severity >= 666) abort();
		};
		// Small buffers keep each run short.
		ChangeMusicSettingInt(50, nullptr, 16, nullptr);
		Tonary_SetCallbacks(&callbacks);
		return true;
	}();
	(void)quiet;
	if (size < 1) return 0;
	const uint8_t selector = data[0];
	TonarySong song = Tonary_OpenSong(Reader(data + 1, size - 1), -1, "");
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
