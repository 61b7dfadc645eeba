#pragma once
// The skip of a test that reads the built engine archive, or the archive
// over one of Debian's freedoom WADs: the reason it cannot run here, in the
// same words in every test program. A program that includes this has
// VELMOR_ENGINE_ARCHIVE, the built velmor.pk3, among its definitions.

#include <filesystem>
#include <string>

#include "support/freedoom.h"

#ifndef VELMOR_ENGINE_ARCHIVE
#error "support/engine_archive.h needs VELMOR_ENGINE_ARCHIVE, the path of the built velmor.pk3"
#endif

namespace testsupport
{

// Empty when the archive is built; else why a test that reads it cannot run.
inline std::string MissingEngineArchive()
{
	if (std::filesystem::exists(VELMOR_ENGINE_ARCHIVE))
	{
		return "";
	}
	return std::string(VELMOR_ENGINE_ARCHIVE) + " is not built (target velmor_pk3)";
}

// Likewise for a test that reads the archive over a freedoom WAD.
inline std::string MissingGameData(const char* wadName)
{
	const std::filesystem::path wad = FreedoomWad(wadName);
	if (!std::filesystem::exists(wad))
	{
		return wad.string() + " is not installed";
	}
	return MissingEngineArchive();
}

} // namespace testsupport

// Skip the running test (from its body or its fixture's SetUp) when what it
// reads is missing.
#define VELMOR_SKIP_WITHOUT_ENGINE_ARCHIVE()                                     \
	do                                                                           \
	{                                                                            \
		const std::string velmorMissing = testsupport::MissingEngineArchive();   \
		if (!velmorMissing.empty())                                              \
		{                                                                        \
			GTEST_SKIP() << velmorMissing;                                       \
		}                                                                        \
	} while (false)

#define VELMOR_SKIP_WITHOUT_GAME_DATA(wadName)                                   \
	do                                                                           \
	{                                                                            \
		const std::string velmorMissing = testsupport::MissingGameData(wadName); \
		if (!velmorMissing.empty())                                              \
		{                                                                        \
			GTEST_SKIP() << velmorMissing;                                       \
		}                                                                        \
	} while (false)
