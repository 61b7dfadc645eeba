#include "shared/lowercase.h"

#include <utf8proc.h>

std::string Lowercased(std::string_view text)
{
	std::string lowered;
	lowered.reserve(text.size());
	const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
	size_t at = 0;
	while (at < text.size())
	{
		const auto byte = bytes[at];
		if (byte < 0x80)
		{
			lowered.push_back(byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : char(byte));
			at++;
			continue;
		}
		utf8proc_int32_t codePoint = 0;
		const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, utf8proc_ssize_t(text.size() - at), &codePoint);
		if (length <= 0)
		{
			lowered.push_back(char(byte));
			at++;
			continue;
		}
		utf8proc_uint8_t encoded[4];
		const utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_tolower(codePoint), encoded);
		lowered.append(reinterpret_cast<const char*>(encoded), size_t(written));
		at += size_t(length);
	}
	return lowered;
}
