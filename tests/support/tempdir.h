#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace testsupport
{

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir
{
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	const std::filesystem::path& path() const { return root; }
	// Writes a file below the folder, creating subfolders, and returns its path.
	std::filesystem::path write(std::string_view relative, const std::vector<uint8_t>& bytes) const;
	std::filesystem::path write(std::string_view relative, std::string_view text) const;

private:
	std::filesystem::path root;
};

std::vector<uint8_t> readFile(const std::filesystem::path& path);

}
