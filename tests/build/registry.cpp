#include "registry.h"

std::vector<std::string>& BuildCheckRegistry()
{
	static std::vector<std::string> records;
	return records;
}
