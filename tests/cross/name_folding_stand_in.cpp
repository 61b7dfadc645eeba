// File-name folding without utf8proc, which has no aarch64 build here: the
// engine folds every archive member's name to lower case before it looks
// names up. The cross-built programs read only the engine archive and the
// base game, whose names are ASCII, for which the fold is the lower case; a
// name with any other character stops the program rather than be folded
// otherwise than utf8proc would.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utf8proc.h>

extern "C" utf8proc_ssize_t utf8proc_map(const utf8proc_uint8_t* str, utf8proc_ssize_t strlen,
	utf8proc_uint8_t** dstptr, utf8proc_option_t options)
{
	const size_t length = (options & UTF8PROC_NULLTERM) ? std::strlen(reinterpret_cast<const char*>(str)) : size_t(strlen);
	auto* folded = static_cast<utf8proc_uint8_t*>(std::malloc(length + 1));
	if (folded == nullptr)
	{
		return UTF8PROC_ERROR_NOMEM;
	}
	for (size_t i = 0; i < length; i++)
	{
		if (str[i] >= 0x80)
		{
			std::fprintf(stderr, "the cross-built program cannot fold the name '%s', which is not ASCII\n",
				reinterpret_cast<const char*>(str));
			std::abort();
		}
		folded[i] = (options & UTF8PROC_CASEFOLD) ? utf8proc_uint8_t(std::tolower(str[i])) : str[i];
	}
	folded[length] = 0;
	*dstptr = folded;
	return utf8proc_ssize_t(length);
}
