#include "shared/utf8_check.h"

#include <utf8proc.h>

bool IsValidUtf8(std::string_view text)
{
	const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
	size_t at = 0;
	while (at < text.size())
	{
		utf8proc_int32_t codePoint = 0;
		const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, utf8proc_ssize_t(text.size() - at), &codePoint);
		if (length <= 0)
			return false;
		at += size_t(length);
	}
	return true;
}
