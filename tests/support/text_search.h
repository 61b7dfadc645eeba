#pragma once
// Searches in printed or generated text, for tests that check a message or a
// dump holds a phrase.

#include <cstddef>
#include <string>
#include <strings.h>

namespace testsupport
{

inline bool Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

// The same without regard to letter case, for messages that print a name
// in the case the name table first saw it.
inline bool ContainsNoCase(const std::string& text, const std::string& part)
{
	return strcasestr(text.c_str(), part.c_str()) != nullptr;
}

// How often part occurs in text, overlapping occurrences included.
inline size_t Count(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
	return count;
}

}
