#include "console/quoted_argument.h"

bool C_QuoteArgument(const char* text, FString& quoted)
{
	quoted = "\"";
	for (const char* c = text; *c != '\0'; c++)
	{
		if (static_cast<unsigned char>(*c) < 32 || *c == 127)
		{
			quoted = "";
			return false;
		}
		if (*c == '"' || *c == '\\')
		{
			quoted += '\\';
		}
		quoted += *c;
	}
	quoted += '"';
	return true;
}
