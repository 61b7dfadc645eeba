#pragma once
// Where the tests find Debian's freedoom WADs (the build's VELMOR_FREEDOOM_DIR).

#include <filesystem>

namespace testsupport
{

inline std::filesystem::path FreedoomWad(const char* name)
{
	return std::filesystem::path(VELMOR_FREEDOOM_DIR) / name;
}

} // namespace testsupport
