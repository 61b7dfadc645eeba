#include "tempdir.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace testsupport
{

TempDir::TempDir()
{
	std::random_device entropy;
	auto base = std::filesystem::temp_directory_path();
	for (int attempt = 0; attempt < 100; attempt++)
	{
		auto candidate = base / ("velmor-test-" + std::to_string(getpid()) + "-" + std::to_string(entropy()));
		if (std::filesystem::create_directory(candidate))
		{
			root = candidate;
			return;
		}
	}
	throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir()
{
	std::error_code ignored;
	std::filesystem::remove_all(root, ignored);
}

std::filesystem::path TempDir::write(std::string_view relative, const std::vector<uint8_t>& bytes) const
{
	auto target = root / std::filesystem::path(relative);
	std::filesystem::create_directories(target.parent_path());
	std::ofstream out(target, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	if (!out) throw std::runtime_error("could not write " + target.string());
	return target;
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view text) const
{
	return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in) throw std::runtime_error("could not read " + path.string());
	return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}
