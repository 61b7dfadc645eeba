#pragma once
// A string table as test expectations compare it: a language code as its
// letters, the lookup order as codes, a missing string as "<null>".

#include <cstdint>
#include <string>
#include <vector>

#include "utility/string_table.h"

namespace testsupport
{

inline std::string LanguageCode(uint32_t id)
{
	std::string code;
	for (int shift = 0; shift < 24 && ((id >> shift) & 0xff) != 0; shift += 8)
	{
		code += char((id >> shift) & 0xff);
	}
	return code;
}

inline std::vector<std::string> LookupOrder(const FStringTable& table)
{
	std::vector<std::string> codes;
	for (uint32_t id : table.GetLookupOrder())
	{
		codes.push_back(LanguageCode(id));
	}
	return codes;
}

inline std::string TableText(const char* text)
{
	return text != nullptr ? text : "<null>";
}

} // namespace testsupport
