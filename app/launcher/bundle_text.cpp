#include "launcher/bundle_text.h"

#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "shared/utf8_check.h"

BundleText ReadBundleText(const std::string& bundlePath, std::string_view name, std::string_view extension)
{
	std::string path = bundlePath;
	path += '/';
	path += name;
	path += '.';
	path += extension;
	struct stat info;
	if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return {};
	std::ifstream file(path, std::ios::binary);
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	if (!file.good() && !file.eof())
		return {BundleText::Status::unreadable, {}};
	if (file.bad() || !IsValidUtf8(text))
		return {BundleText::Status::unreadable, {}};
	return {BundleText::Status::read, std::move(text)};
}
