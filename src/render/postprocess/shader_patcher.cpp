#include "render/postprocess/shader_patcher.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

bool IsGlslWhitespace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsWordCharacter(char c)
{
	return isalnum(static_cast<unsigned char>(c)) != 0;
}

// The editable text of an FString as a std::string, and back: the patches
// work on a copy and hand the copy back.
std::string Text(const FString& code)
{
	return std::string(code.GetChars(), code.Len());
}

void BlankNonWhitespace(std::string& text, size_t from, size_t to)
{
	for (size_t i = from; i < to && i < text.size(); i++)
	{
		if (!IsGlslWhitespace(text[i]))
		{
			text[i] = ' ';
		}
	}
}

size_t SkipWhitespace(const std::string& text, size_t position)
{
	while (position < text.size() && IsGlslWhitespace(text[position]))
	{
		position++;
	}
	return position;
}

// The token at position (after whitespace); it ends at whitespace or ';'.
std::string NextToken(const std::string& text, size_t& position)
{
	position = SkipWhitespace(text, position);
	const size_t start = position;
	while (position < text.size() && !IsGlslWhitespace(text[position]) && text[position] != ';')
	{
		position++;
	}
	return text.substr(start, position - start);
}

// Whole statements only: "myuniform float timer;" declares something else.
void ReplaceAll(std::string& text, const char* pattern)
{
	const size_t length = strlen(pattern);
	for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
	{
		if (at == 0 || !IsWordCharacter(text[at - 1]))
		{
			text.replace(at, length, length, ' ');
		}
	}
}

bool StandsAlone(const std::string& text, size_t at)
{
	return at == 0 || IsGlslWhitespace(text[at - 1]);
}

} // namespace

FString RemoveLegacyUserUniforms(FString code)
{
	std::string text = Text(code);
	ReplaceAll(text, "uniform sampler2D tex;");
	ReplaceAll(text, "uniform float timer;");

	for (size_t at = text.find("uniform"); at != std::string::npos; at = text.find("uniform", at))
	{
		const size_t after = at + 7;
		if (!StandsAlone(text, at) || after >= text.size() || !IsGlslWhitespace(text[after]))
		{
			at = after;
			continue;
		}
		size_t position = after;
		const std::string type = NextToken(text, position);
		const std::string name = NextToken(text, position);
		if (type != "float" || name != "timer")
		{
			at = after;
			continue;
		}
		size_t end = text.find(';', after);
		if (end == std::string::npos)
		{
			end = text.size() - 1;
		}
		BlankNonWhitespace(text, at, end + 1);
		at = end + 1;
	}

	// GLSL ES and Vulkan know only texture(); the whole text is searched, as
	// real calls appear anywhere in a shader.
	for (const char* word : {"texture2D", "texture2d"})
	{
		for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 9))
		{
			const bool wordStart = at == 0 || !IsWordCharacter(text[at - 1]);
			const bool wordEnd = at + 9 >= text.size() || !IsWordCharacter(text[at + 9]);
			if (wordStart && wordEnd)
			{
				text[at + 7] = ' ';
				text[at + 8] = ' ';
			}
		}
	}
	return FString(text.c_str());
}

FString RemoveSamplerBindings(FString code, TArray<FSamplerBinding>& bindings)
{
	static const char* const samplerTypes[] = {"sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler2DMS"};
	std::string text = Text(code);
	const char* pattern = "layout(binding";
	for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at))
	{
		const size_t after = at + 14;
		if (!StandsAlone(text, at) || after >= text.size() || !(IsGlslWhitespace(text[after]) || text[after] == '='))
		{
			at += 7;
			continue;
		}
		size_t position = SkipWhitespace(text, after);
		if (position >= text.size() || text[position] != '=')
		{
			at += 7;
			continue;
		}
		const char* numberStart = text.c_str() + position + 1;
		char* numberEnd = nullptr;
		const long binding = strtol(numberStart, &numberEnd, 0);
		// strtol accepts an empty number as 0; a digit must have been read.
		bool hasDigit = false;
		for (const char* c = numberStart; c < numberEnd; c++)
		{
			hasDigit = hasDigit || isdigit(static_cast<unsigned char>(*c));
		}
		position = SkipWhitespace(text, size_t(numberEnd - text.c_str()));
		if (!hasDigit || position >= text.size() || text[position] != ')')
		{
			at += 7;
			continue;
		}
		const size_t close = position;
		position++;
		const std::string keyword = NextToken(text, position);
		const std::string type = NextToken(text, position);
		const std::string name = NextToken(text, position);
		bool sampler = false;
		for (const char* samplerType : samplerTypes)
		{
			sampler = sampler || type == samplerType;
		}
		if (keyword != "uniform" || !sampler || name.empty())
		{
			at += 7;
			continue;
		}
		bindings.Push({FString(name.c_str()), int(binding)});
		BlankNonWhitespace(text, at, close + 1);
		at = close + 1;
	}
	return FString(text.c_str());
}

FString RemoveLayoutLocationDecl(FString code, const char* keyword)
{
	std::string text = Text(code);
	const size_t keywordLength = strlen(keyword);
	for (size_t at = text.find("layout(location"); at != std::string::npos; at = text.find("layout(location", at))
	{
		const size_t close = text.find(')', at);
		if (close == std::string::npos)
		{
			break;
		}
		const size_t next = SkipWhitespace(text, close + 1);
		if (text.compare(next, keywordLength, keyword) == 0 && next + keywordLength < text.size() &&
			IsGlslWhitespace(text[next + keywordLength]))
		{
			text.replace(at, next - at, next - at, ' ');
		}
		at = next;
	}
	return FString(text.c_str());
}
