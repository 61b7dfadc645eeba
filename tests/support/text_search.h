#pragma once
// Searches in printed or generated text, for tests that check a message or a
// dump holds a phrase.

#include <cstddef>
#include <string>

namespace testsupport
{

inline bool Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

// How often part occurs in text, overlapping occurrences included.
inline size_t Count(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
	return count;
}

}
