// LOCKDEFS: the input is the text of one lump, read the way level set-up
// reads every LOCKDEFS lump (keys named by classes that do not exist here
// are the reader's to report). Recoverable errors are the reader's answer;
// anything else is a finding.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/key_locks.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("LOCKDEFS", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("lockdefs.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		P_InitKeyMessages();
	}
	catch (const CRecoverableError&)
	{
	}
	fileSystem.DeleteAll();
	return 0;
}
