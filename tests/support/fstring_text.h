#pragma once
// FString contents as std::string, so that test expectations compare and
// print them as plain text, embedded zero bytes included.

#include <string>

#include "utility/fstring.h"

namespace testsupport
{

inline std::string Text(const FString& text)
{
	return std::string(text.GetChars(), text.Len());
}

}
