#include "support/source_paths.h"

namespace testsupport
{

std::filesystem::path ShaderSourceFolder()
{
	return std::filesystem::path(VELMOR_SOURCE_DIR) / "data" / "velmor" / "shaders";
}

} // namespace testsupport
