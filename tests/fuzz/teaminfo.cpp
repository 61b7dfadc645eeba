// TEAMINFO: the input is the text of one lump, read the way start-up reads
// every TEAMINFO lump. Too few or too many teams end the engine by design:
// that fatal error is an answer, anything else is a finding.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/teams.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("TEAMINFO", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("teaminfo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		FTeam::ParseTeamInfo();
		for (unsigned team = 0; team < Teams.Size(); team++) Teams[team].GetTextColor();
	}
	catch (const CRecoverableError&)
	{
	}
	catch (const CFatalError&)
	{
		fuzzsupport::AfterFatalError();
	}
	FTeam::ClearTeams();
	fileSystem.DeleteAll();
	return 0;
}
