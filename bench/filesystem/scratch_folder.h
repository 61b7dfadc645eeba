#pragma once
// A folder of this process under the system's temporary folder, for the
// archives a benchmark builds once; it goes, with its contents, when the
// program ends.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace benchsupport
{

struct ScratchFolder
{
	explicit ScratchFolder(const std::string& prefix)
		: root(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid())))
	{
	}
	~ScratchFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}
	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	std::filesystem::path root;
};

}
