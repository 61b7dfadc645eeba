#include "utility/cmdlib.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utility/tarray.h"

FString progdir;

namespace
{

// Block and character devices share this bit with directories; the engine
// has always treated all of them as folders, and never meets them in
// practice.
bool IsDirectoryMode(mode_t mode)
{
	return (mode & S_IFDIR) != 0;
}

bool IsSeparator(char c, bool backslash)
{
	return c == '/' || (backslash && c == '\\');
}

// The last separator that lies before the final character, or null.
const char* FindPathSeparator(const char* path, size_t length, bool backslash)
{
	for (size_t i = length; i-- > 1;)
	{
		if (IsSeparator(path[i - 1], backslash))
		{
			return path + i - 1;
		}
	}
	return nullptr;
}

bool IsNameCharacter(char c)
{
	return isalnum(uint8_t(c)) || c == '_';
}

int HexDigitValue(char c)
{
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

bool WildcardMatch(const char* pattern, const char* text)
{
	while (*pattern != 0)
	{
		if (*pattern == '*')
		{
			// A run of stars is one star; otherwise the next star would be
			// taken as the literal that must follow.
			while (pattern[1] == '*')
			{
				pattern++;
			}
			const int next = tolower(uint8_t(pattern[1]));
			if (next == 0)
			{
				return true;
			}
			for (const char* start = text; *start != 0; start++)
			{
				if (tolower(uint8_t(*start)) == next && WildcardMatch(pattern + 1, start))
				{
					return true;
				}
			}
			return false;
		}
		if (*text == 0)
		{
			return false;
		}
		if (*pattern != '?' && tolower(uint8_t(*pattern)) != tolower(uint8_t(*text)))
		{
			return false;
		}
		pattern++;
		text++;
	}
	return *text == 0;
}

}

bool FileExists(const char* path)
{
	bool isdir;
	return DirEntryExists(path, &isdir) && !isdir;
}

bool DirExists(const char* path)
{
	bool isdir;
	return DirEntryExists(path, &isdir) && isdir;
}

bool DirEntryExists(const char* path, bool* isdir)
{
	if (isdir != nullptr)
	{
		*isdir = false;
	}
	if (path == nullptr || *path == 0)
	{
		return false;
	}
	struct stat info;
	if (stat(path, &info) != 0)
	{
		return false;
	}
	if (isdir != nullptr)
	{
		*isdir = IsDirectoryMode(info.st_mode);
	}
	return true;
}

bool FileReadable(const char* path)
{
	return path != nullptr && *path != 0 && access(path, R_OK) == 0;
}

bool GetFileInfo(const char* path, size_t* size, time_t* time)
{
	if (path == nullptr || *path == 0)
	{
		return false;
	}
	struct stat info;
	if (stat(path, &info) != 0 || IsDirectoryMode(info.st_mode))
	{
		return false;
	}
	if (size != nullptr)
	{
		*size = size_t(info.st_size);
	}
	if (time != nullptr)
	{
		*time = info.st_mtime;
	}
	return true;
}

bool IsAbsPath(const char* path)
{
	return path != nullptr && path[0] == '/';
}

FString ExtractFilePath(const char* path, bool backslash)
{
	if (path == nullptr)
	{
		return FString();
	}
	const char* separator = FindPathSeparator(path, strlen(path), backslash);
	return separator == nullptr ? FString() : FString(path, size_t(separator - path) + 1);
}

FString ExtractFileBase(const char* path, bool keepExtension, bool backslash)
{
	if (path == nullptr || *path == 0)
	{
		return FString();
	}
	const char* separator = FindPathSeparator(path, strlen(path), backslash);
	const char* name = separator == nullptr ? path : separator + 1;
	if (!keepExtension)
	{
		const char* dot = strrchr(name, '.');
		if (dot != nullptr)
		{
			return FString(name, size_t(dot - name));
		}
	}
	return FString(name);
}

void SplitPath(const char* path, FString& directory, FString& base, FString& extension, bool backslash)
{
	directory = ExtractFilePath(path, backslash);
	if (path == nullptr)
	{
		base = extension = FString();
		return;
	}
	const char* name = path + directory.Len();
	const char* dot = strrchr(name, '.');
	if (dot == nullptr)
	{
		base = name;
		extension = FString();
	}
	else
	{
		base = FString(name, size_t(dot - name));
		extension = dot + 1;
	}
}

FString StripExtension(const char* path)
{
	if (path == nullptr || *path == 0)
	{
		return FString();
	}
	const char* slash = strrchr(path, '/');
	const char* name = slash == nullptr ? path : slash + 1;
	const char* dot = strrchr(name, '.');
	// A leading dot names a hidden file; it does not start an extension.
	if (dot == nullptr || dot == name)
	{
		return FString(path);
	}
	return FString(path, size_t(dot - path));
}

void DefaultExtension(FString& path, const char* extension, bool backslash)
{
	const char* text = path.GetChars();
	for (size_t i = path.Len(); i-- > 1;)
	{
		if (IsSeparator(text[i], backslash))
		{
			break;
		}
		if (text[i] == '.')
		{
			return;
		}
	}
	path += extension;
}

void FixPathSeperator(char* path)
{
	for (; *path != 0; path++)
	{
		if (*path == '\\')
		{
			*path = '/';
		}
	}
}

void FixPathSeperator(FString& path)
{
	if (strchr(path.GetChars(), '\\') == nullptr)
	{
		return;
	}
	FixPathSeperator(path.LockBuffer());
	path.UnlockBuffer();
}

void NormalizeFileName(FString& path)
{
	FixPathSeperator(path);
	TArray<FString, FString> parts;
	const char* text = path.GetChars();
	bool first = true;
	for (;;)
	{
		const char* slash = strchr(text, '/');
		const size_t length = slash == nullptr ? strlen(text) : size_t(slash - text);
		FString part(text, length);
		if (first)
		{
			parts.Push(part);
			first = false;
		}
		else if (part.Compare(".") == 0)
		{
		}
		else if (part.Compare("..") == 0 && parts.Size() > 0 && parts.Last().Compare("..") != 0)
		{
			parts.Pop();
		}
		else
		{
			parts.Push(part);
		}
		if (slash == nullptr)
		{
			break;
		}
		text = slash + 1;
	}
	FString result;
	for (unsigned i = 0; i < parts.Size(); i++)
	{
		if (i > 0)
		{
			result += '/';
		}
		result += parts[i];
	}
	path = result;
}

int CreatePath(const char* path)
{
	if (path == nullptr || *path == 0)
	{
		return ENOENT;
	}
	if (strcmp(path, "/") == 0)
	{
		return 0;
	}
	for (const char* slash = strchr(path + 1, '/');; slash = strchr(slash + 1, '/'))
	{
		const FString prefix = slash == nullptr ? FString(path) : FString(path, size_t(slash - path));
		struct stat info;
		if (stat(prefix.GetChars(), &info) == 0)
		{
			if (!S_ISDIR(info.st_mode))
			{
				return ENOTDIR;
			}
		}
		// Another process may make the same folder between the two calls.
		else if (errno != ENOENT || (mkdir(prefix.GetChars(), 0755) != 0 && errno != EEXIST))
		{
			return errno;
		}
		if (slash == nullptr)
		{
			return 0;
		}
	}
}

int RemoveFile(const char* path)
{
	return remove(path);
}

int RemoveDir(const char* path)
{
	return rmdir(path);
}

FString ExpandEnvVars(const char* text)
{
	if (text == nullptr)
	{
		return FString();
	}
	FString result;
	const char* start = text;
	for (const char* dollar = strchr(start, '$'); dollar != nullptr; dollar = strchr(start, '$'))
	{
		result.AppendCStrPart(start, size_t(dollar - start));
		const char* name = dollar + 1;
		const char* nameEnd = name;
		while (IsNameCharacter(*nameEnd))
		{
			nameEnd++;
		}
		if (nameEnd == name)
		{
			result += '$';
		}
		else
		{
			FString variable(name, size_t(nameEnd - name));
			if (variable.CompareNoCase("progdir") == 0)
			{
				result += progdir;
			}
			else if (const char* value = getenv(variable.GetChars()); value != nullptr)
			{
				result += value;
			}
		}
		start = nameEnd;
	}
	result += start;
	return result;
}

FString NicePath(const char* path)
{
	if (path == nullptr || *path == 0)
	{
		return FString();
	}
	if (path[0] != '~')
	{
		return ExpandEnvVars(path);
	}
	const char* rest = path + 1;
	const passwd* entry;
	if (*rest == 0 || *rest == '/')
	{
		entry = getpwuid(getuid());
	}
	else
	{
		const char* slash = strchr(rest, '/');
		const size_t nameLength = slash == nullptr ? strlen(rest) : size_t(slash - rest);
		FString user(rest, nameLength);
		entry = getpwnam(user.GetChars());
		rest += nameLength;
	}
	if (entry == nullptr || entry->pw_dir == nullptr)
	{
		return ExpandEnvVars(path);
	}
	FString result(entry->pw_dir);
	result += ExpandEnvVars(rest);
	return result;
}

char* copystring(const char* text)
{
	if (text == nullptr)
	{
		text = "";
	}
	const size_t length = strlen(text);
	char* copy = new char[length + 1];
	memcpy(copy, text, length + 1);
	return copy;
}

int strbin(char* text)
{
	char* out = text;
	const char* in = text;
	while (*in != 0)
	{
		char c = *in++;
		if (c != '\\')
		{
			*out++ = c;
			continue;
		}
		c = *in;
		if (c == 0)
		{
			break; // a backslash at the very end is dropped
		}
		in++;
		switch (c)
		{
		case 'a': *out++ = '\a'; break;
		case 'b': *out++ = '\b'; break;
		case 'c': *out++ = '\x1c'; break; // the colour escape
		case 'f': *out++ = '\f'; break;
		case 'n': *out++ = '\n'; break;
		case 'r': *out++ = '\r'; break;
		case 't': *out++ = '\t'; break;
		case 'v': *out++ = '\v'; break;
		case '\n': break; // an escaped line break continues the text
		case 'x':
		case 'X':
		{
			int value = 0;
			for (int digits = 0; digits < 2 && HexDigitValue(*in) >= 0; digits++)
			{
				value = value * 16 + HexDigitValue(*in++);
			}
			*out++ = char(value);
			break;
		}
		case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
		{
			int value = c - '0';
			for (int digits = 1; digits < 3 && *in >= '0' && *in <= '7'; digits++)
			{
				value = value * 8 + (*in++ - '0');
			}
			*out++ = char(value & 255);
			break;
		}
		default: *out++ = c; break;
		}
	}
	*out = 0;
	return int(out - text);
}

FString strbin1(const char* text)
{
	if (text == nullptr)
	{
		return FString();
	}
	char* copy = copystring(text);
	const int length = strbin(copy);
	FString result(copy, size_t(length));
	delete[] copy;
	return result;
}

bool IsNum(const char* text)
{
	if (text == nullptr)
	{
		return false;
	}
	for (; *text != 0; text++)
	{
		if (!isdigit(uint8_t(*text)) && *text != '-')
		{
			return false;
		}
	}
	return true;
}

bool CheckWildcards(const char* pattern, const char* text)
{
	if (pattern == nullptr || text == nullptr)
	{
		return true;
	}
	return WildcardMatch(pattern, text);
}

void uppercopy(char* to, const char* from)
{
	int i = 0;
	for (; i < 8 && from[i] != 0; i++)
	{
		to[i] = char(toupper(uint8_t(from[i])));
	}
	for (; i < 8; i++)
	{
		to[i] = 0;
	}
}

void FormatGUID(char* buffer, size_t size, const _GUID& guid)
{
	snprintf(buffer, size, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
		unsigned(guid.Data1), unsigned(guid.Data2), unsigned(guid.Data3),
		guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
		guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

const char* myasctime()
{
	static char buffer[50];
	const time_t now = time(nullptr);
	const tm* local = localtime(&now);
	if (local == nullptr || strftime(buffer, sizeof(buffer), "%F %T", local) == 0)
	{
		return "Unknown\n";
	}
	return buffer;
}

FString M_ZLibError(int code)
{
	if (code >= 0)
	{
		return "OK";
	}
	static const char* const Names[] = {
		"Errno", "Stream Error", "Data Error", "Memory Error", "Buffer Error", "Version Error",
	};
	if (code >= -6)
	{
		return Names[-code - 1];
	}
	FString number;
	number.Format("%d", code);
	return number;
}
