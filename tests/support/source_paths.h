#pragma once
// Folders of the source tree the tests read, given by the support library
// (which the build tells where the tree is), so that a header using them
// needs no definition of its own program's.

#include <filesystem>

namespace testsupport
{

// The engine's shader sources (data/velmor/shaders), as the engine archive
// holds them under "shaders/".
std::filesystem::path ShaderSourceFolder();

} // namespace testsupport
