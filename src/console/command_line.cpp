#include "console/command_line.h"

#include "console/cvars.h"

namespace
{
// Separators are the bytes that are at most 32 as signed chars, except the
// terminating 0: control bytes, the blank, and everything from 0x80 up.
bool IsSeparator(char byte)
{
	return byte != '\0' && static_cast<signed char>(byte) <= 32;
}

bool EndsUnquotedWord(char byte)
{
	return static_cast<signed char>(byte) <= 32 || byte == '"';
}
}

FCommandLine::FCommandLine(const char* text, bool literalBackslashes)
	: text(text), literalBackslashes(literalBackslashes)
{
}

FCommandLine::~FCommandLine()
{
	delete[] argVector;
}

int FCommandLine::argc()
{
	if (argCount == -1)
	{
		Split(nullptr, nullptr);
	}
	return argCount;
}

char* FCommandLine::operator[](int index)
{
	if (argVector == nullptr)
	{
		if (argCount == -1)
		{
			Split(nullptr, nullptr);
		}
		const size_t pointerWords = size_t(argCount);
		const size_t textWords = size_t((textBytes + 7) / 8);
		argVector = new char*[pointerWords + textWords];
		char* textArea = reinterpret_cast<char*>(argVector + pointerWords);
		Split(argVector, textArea);
	}
	return argVector[index];
}

void FCommandLine::Shift()
{
	if (argVector == nullptr || argCount < 2)
	{
		return;
	}
	for (int i = 0; i < argCount - 1; i++)
	{
		argVector[i] = argVector[i + 1];
	}
}

void FCommandLine::Split(char** argumentPointers, char* textArea)
{
	const bool filling = argumentPointers != nullptr;
	if (!filling)
	{
		substitutions.Clear();
	}
	const char* p = text == nullptr ? "" : text;
	int count = 0;
	uint64_t bytes = 0;
	unsigned nextSubstitution = 0;

	for (;;)
	{
		while (IsSeparator(*p))
		{
			p++;
		}
		if (*p == '\0')
		{
			break;
		}

		char* out = filling ? textArea + bytes : nullptr;
		if (filling)
		{
			argumentPointers[count] = out;
		}
		uint64_t length = 0;
		auto put = [&](char byte) {
			if (out != nullptr)
			{
				out[length] = byte;
			}
			length++;
		};

		if (*p == '"')
		{
			p++;
			while (*p != '\0' && *p != '"')
			{
				if (*p == '\\' && !literalBackslashes && (p[1] == 'c' || p[1] == '\\' || p[1] == '"'))
				{
					put(p[1] == 'c' ? '\x1c' : p[1]);
					p += 2;
					continue;
				}
				put(*p++);
			}
			if (*p == '"')
			{
				p++;
			}
		}
		else
		{
			const char* start = p;
			while (!EndsUnquotedWord(*p))
			{
				p++;
			}
			const size_t wordLength = size_t(p - start);
			bool substituted = false;
			if (*start == '$' && wordLength > 1)
			{
				if (!filling)
				{
					FBaseCVar* variable = FindCVarSub(start + 1, int(wordLength - 1));
					if (variable != nullptr)
					{
						substitutions.Push({ count, FString(variable->GetGenericRep(ECVarType::String).String) });
					}
				}
				if (nextSubstitution < substitutions.Size() && substitutions[nextSubstitution].argument == count)
				{
					const FString& value = substitutions[nextSubstitution++].value;
					for (size_t i = 0; i < value.Len(); i++)
					{
						put(value[i]);
					}
					substituted = true;
				}
			}
			if (!substituted)
			{
				for (size_t i = 0; i < wordLength; i++)
				{
					put(start[i]);
				}
			}
		}

		put('\0');
		bytes += length;
		count++;
	}

	if (!filling)
	{
		argCount = count;
		textBytes = bytes;
	}
}
