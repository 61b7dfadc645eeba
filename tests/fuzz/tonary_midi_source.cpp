// The music library's MIDI reader (standard MIDI files, RMID and MUS) over
// outside bytes; a source that parses is written back as a MIDI file.

#include <tonary.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::vector<uint8_t> bytes(data, data + size);
	const int kind = Tonary_IdentifyMIDIType(bytes.data(), int(bytes.size() < 32 ? bytes.size() : 32));
	TonaryMIDISource source = Tonary_CreateMIDISource(bytes.data(), long(bytes.size()), kind != 0 ? kind : 1);
	if (source == nullptr) return 0;
	static const std::string out = (fuzzsupport::ScratchFolder() / "out.mid").string();
	Tonary_WriteSMF(source, out.c_str(), 2);
	Tonary_FreeMIDISource(source);
	return 0;
}
