#include "launcher/screens/name_keys.h"

#include <cstdlib>
#include <utf8proc.h>

#include "shared/lowercase.h"

namespace
{

// The text mapped by utf8proc, or nothing when it is not UTF-8.
bool Mapped(std::string_view text, int options, std::string& out)
{
	utf8proc_uint8_t* result = nullptr;
	const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
		utf8proc_ssize_t(text.size()), &result, utf8proc_option_t(options));
	if (length < 0)
		return false;
	out.assign(reinterpret_cast<const char*>(result), size_t(length));
	std::free(result);
	return true;
}

bool IsAscii(std::string_view text)
{
	for (const char c : text)
	{
		if (static_cast<unsigned char>(c) >= 0x80)
			return false;
	}
	return true;
}

}

std::string NameSortKey(std::string_view name)
{
	std::string lowered = Lowercased(name);
	// Plain ASCII is composed already.
	if (IsAscii(lowered))
		return lowered;
	std::string composed;
	if (!Mapped(lowered, UTF8PROC_STABLE | UTF8PROC_COMPOSE, composed))
		return lowered;
	return composed;
}

std::string NameSearchKey(std::string_view name)
{
	std::string folded;
	if (Mapped(name, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK | UTF8PROC_CASEFOLD,
			folded))
		return folded;
	return Lowercased(name);
}

std::string CanonicalComposition(std::string_view text)
{
	std::string composed;
	if (IsAscii(text) || !Mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE, composed))
		return std::string(text);
	return composed;
}
