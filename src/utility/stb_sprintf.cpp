// The one translation unit that holds stb_sprintf's code: the formatting core
// of FString::Format and its relatives.
#define STB_SPRINTF_IMPLEMENTATION
#include <stb/stb_sprintf.h>
