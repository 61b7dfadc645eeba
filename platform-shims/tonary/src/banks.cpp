// The instrument banks of the game data. They serve synthesizers this build
// does not have and are kept as the engine hands them over.

#include "tonary/src/internal.h"

namespace
{
std::mutex BankLock;
std::vector<uint8_t> GenMidi, DmxGus, WgOpn;
}

extern "C" void Tonary_SetGenMidi(const uint8_t* instruments)
{
	constexpr size_t InstrumentBytes = 175 * 36;
	std::lock_guard<std::mutex> guard(BankLock);
	if (instruments == nullptr)
		GenMidi.clear();
	else
		GenMidi.assign(instruments, instruments + InstrumentBytes);
}

extern "C" void Tonary_SetDmxGus(const uint8_t* data, long size)
{
	std::lock_guard<std::mutex> guard(BankLock);
	if (data == nullptr || size <= 0)
		DmxGus.clear();
	else
		DmxGus.assign(data, data + size);
}

extern "C" void Tonary_SetWgOpn(const uint8_t* data, long size)
{
	std::lock_guard<std::mutex> guard(BankLock);
	if (data == nullptr || size <= 0)
		WgOpn.clear();
	else
		WgOpn.assign(data, data + size);
}

