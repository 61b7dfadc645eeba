#include "stringtable.h"

FStringTable LocalStrings;

const char* FStringTable::GetString(const char* label) const
{
	return label;
}
