#include "console/config_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utility/cmdlib.h"
#include "utility/replace_file.h"
#include "filesystem/files.h"
#include "console/printf.h"

namespace
{

char* DuplicateText(const char* text)
{
	return copystring(text == nullptr ? "" : text);
}

bool IsBlank(uint8_t c)
{
	return c <= ' ';
}

// splitmix64: small, fast, and independent of every game-side generator.
uint64_t endTagState = 0x9E3779B97F4A7C15ull;

uint64_t NextEndTagBits()
{
	uint64_t z = (endTagState += 0x9E3779B97F4A7C15ull);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return z ^ (z >> 31);
}

// A value that the plain "key=value" form would not give back exactly goes
// into the multi-line form, whose lines are neither trimmed nor parsed.
bool NeedsMultiLine(const char* value)
{
	if (strpbrk(value, "\r\n") != nullptr) return true;
	if (strncmp(value, "<<<", 3) == 0) return true;
	size_t length = strlen(value);
	return length > 0 && (IsBlank(uint8_t(value[0])) || IsBlank(uint8_t(value[length - 1])));
}

}

// The whole file is read at once and lines are cut from memory: a byte-wise
// reader would crawl through a damaged file with one enormous line.
struct FConfigFile::LineSource
{
	std::vector<uint8_t> bytes;
	size_t position = 0;
	int lineNumber = 0;
};

//==========================================================================
// Entries and sections

void FConfigFile::FConfigEntry::SetValue(const char* newValue)
{
	char* copy = DuplicateText(newValue);
	delete[] value;
	value = copy;
}

void FConfigFile::FreeEntry(FConfigEntry* entry)
{
	delete[] entry->value;
	entry->~FConfigEntry();
	::operator delete(entry);
}

void FConfigFile::FreeSection(FConfigSection* section)
{
	FConfigEntry* entry = section->firstEntry;
	while (entry != nullptr)
	{
		FConfigEntry* next = entry->next;
		FreeEntry(entry);
		entry = next;
	}
	delete section;
}

//==========================================================================
// Construction

FConfigFile::FConfigFile() = default;

FConfigFile::FConfigFile(const char* path)
{
	ChangePathName(path);
	LoadConfigFile();
	mayWrite = true;
	hadFile = true;
}

FConfigFile::FConfigFile(const FConfigFile& other)
{
	filePath = other.filePath;
	*this = other;
	mayWrite = other.mayWrite;
	hadFile = other.hadFile;
}

FConfigFile& FConfigFile::operator=(const FConfigFile& other)
{
	if (this == &other) return *this;
	ClearConfig();
	for (FConfigSection* fromSection = other.sectionList; fromSection != nullptr; fromSection = fromSection->next)
	{
		FConfigSection* toSection = NewConfigSection(fromSection->name.GetChars());
		for (FConfigEntry* entry = fromSection->firstEntry; entry != nullptr; entry = entry->next)
		{
			NewConfigEntry(toSection, entry->key, entry->value);
		}
	}
	return *this;
}

FConfigFile::~FConfigFile()
{
	ClearConfig();
}

void FConfigFile::ClearConfig()
{
	FConfigSection* section = sectionList;
	while (section != nullptr)
	{
		FConfigSection* next = section->next;
		FreeSection(section);
		section = next;
	}
	sectionList = nullptr;
	sectionTail = &sectionList;
	cursorSection = nullptr;
	cursorEntry = nullptr;
}

void FConfigFile::ChangePathName(const char* path)
{
	filePath = path == nullptr ? "" : path;
}

//==========================================================================
// Sections

FConfigFile::FConfigSection* FConfigFile::FindSection(const char* name) const
{
	for (FConfigSection* section = sectionList; section != nullptr; section = section->next)
	{
		if (section->name.CompareNoCase(name) == 0) return section;
	}
	return nullptr;
}

FConfigFile::FConfigSection* FConfigFile::NewConfigSection(const char* name)
{
	FConfigSection* section = FindSection(name);
	if (section != nullptr) return section;
	section = new FConfigSection;
	section->name = name;
	*sectionTail = section;
	sectionTail = &section->next;
	return section;
}

bool FConfigFile::SetSection(const char* name, bool allowCreate)
{
	FConfigSection* section = allowCreate ? NewConfigSection(name) : FindSection(name);
	if (section == nullptr) return false;
	cursorSection = section;
	cursorEntry = section->firstEntry;
	return true;
}

bool FConfigFile::SetFirstSection()
{
	cursorSection = sectionList;
	cursorEntry = cursorSection != nullptr ? cursorSection->firstEntry : nullptr;
	return cursorSection != nullptr;
}

bool FConfigFile::SetNextSection()
{
	if (cursorSection == nullptr) return false;
	cursorSection = cursorSection->next;
	cursorEntry = cursorSection != nullptr ? cursorSection->firstEntry : nullptr;
	return cursorSection != nullptr;
}

const char* FConfigFile::GetCurrentSection() const
{
	return cursorSection != nullptr ? cursorSection->name.GetChars() : nullptr;
}

void FConfigFile::CreateSectionAtStart(const char* name)
{
	NewConfigSection(name);
	MoveSectionToStart(name);
}

void FConfigFile::MoveSectionToStart(const char* name)
{
	FConfigSection** link = &sectionList;
	while (*link != nullptr && (*link)->name.CompareNoCase(name) != 0)
	{
		link = &(*link)->next;
	}
	FConfigSection* section = *link;
	if (section == nullptr || section == sectionList) return;
	*link = section->next;
	if (sectionTail == &section->next) sectionTail = link;
	section->next = sectionList;
	sectionList = section;
}

void FConfigFile::RenameSection(const char* oldName, const char* newName) const
{
	FConfigSection* section = FindSection(oldName);
	if (section != nullptr) section->name = newName;
}

bool FConfigFile::DeleteCurrentSection()
{
	if (cursorSection == nullptr) return false;
	FConfigSection** link = &sectionList;
	while (*link != nullptr && *link != cursorSection)
	{
		link = &(*link)->next;
	}
	FConfigSection* section = cursorSection;
	FConfigSection* following = section->next;
	if (*link == section)
	{
		*link = following;
		if (sectionTail == &section->next) sectionTail = link;
	}
	FreeSection(section);
	cursorSection = following;
	cursorEntry = following != nullptr ? following->firstEntry : nullptr;
	return following != nullptr;
}

void FConfigFile::ClearCurrentSection()
{
	if (cursorSection == nullptr) return;
	FConfigEntry* entry = cursorSection->firstEntry;
	while (entry != nullptr)
	{
		FConfigEntry* next = entry->next;
		FreeEntry(entry);
		entry = next;
	}
	cursorSection->firstEntry = nullptr;
	cursorSection->entryTail = &cursorSection->firstEntry;
	cursorEntry = nullptr;
}

bool FConfigFile::SectionIsEmpty() const
{
	return cursorSection == nullptr || cursorSection->firstEntry == nullptr;
}

void FConfigFile::SetSectionNote(const char* section, const char* note)
{
	SetSectionNote(FindSection(section), note);
}

void FConfigFile::SetSectionNote(FConfigSection* section, const char* note)
{
	if (section != nullptr) section->note = note == nullptr ? "" : note;
}

void FConfigFile::SetSectionNote(const char* note)
{
	SetSectionNote(cursorSection, note);
}

void FConfigFile::GetPosition(Position& position) const
{
	position.section = cursorSection;
	position.entry = cursorEntry;
}

void FConfigFile::SetPosition(const Position& position)
{
	cursorSection = position.section;
	cursorEntry = position.entry;
}

//==========================================================================
// Entries

bool FConfigFile::NextInSection(const char*& key, const char*& value)
{
	if (cursorEntry == nullptr) return false;
	key = cursorEntry->key;
	value = cursorEntry->value;
	cursorEntry = cursorEntry->next;
	return true;
}

FConfigFile::FConfigEntry* FConfigFile::FindEntry(FConfigSection* section, const char* key) const
{
	if (section == nullptr) return nullptr;
	for (FConfigEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next)
	{
		if (strcasecmp(entry->key, key) == 0) return entry;
	}
	return nullptr;
}

const char* FConfigFile::GetValueForKey(const char* key) const
{
	FConfigEntry* entry = FindEntry(cursorSection, key);
	return entry != nullptr ? entry->value : nullptr;
}

void FConfigFile::SetValueForKey(const char* key, const char* value, bool duplicates)
{
	if (cursorSection == nullptr) return;
	FConfigEntry* entry = duplicates ? nullptr : FindEntry(cursorSection, key);
	if (entry != nullptr)
	{
		entry->SetValue(value);
	}
	else
	{
		NewConfigEntry(cursorSection, key, value);
	}
}

FConfigFile::FConfigEntry* FConfigFile::NewConfigEntry(FConfigSection* section, const char* key, const char* value)
{
	size_t keyLength = strlen(key);
	void* memory = ::operator new(sizeof(FConfigEntry) + keyLength + 1);
	auto* entry = new (memory) FConfigEntry{nullptr, nullptr, static_cast<char*>(memory) + sizeof(FConfigEntry)};
	memcpy(entry->key, key, keyLength + 1);
	entry->value = DuplicateText(value);
	*section->entryTail = entry;
	section->entryTail = &entry->next;
	return entry;
}

void FConfigFile::ClearKey(const char* key)
{
	if (cursorSection == nullptr) return;
	FConfigEntry** link = &cursorSection->firstEntry;
	while (*link != nullptr && strcasecmp((*link)->key, key) != 0)
	{
		link = &(*link)->next;
	}
	FConfigEntry* entry = *link;
	if (entry == nullptr) return;
	*link = entry->next;
	if (cursorSection->entryTail == &entry->next) cursorSection->entryTail = link;
	if (cursorEntry == entry) cursorEntry = entry->next;
	FreeEntry(entry);
}

//==========================================================================
// Reading

void FConfigFile::LoadConfigFile()
{
	hadFile = false;
	FileSys::FileReader file;
	if (file.OpenFile(filePath.GetChars()))
	{
		hadFile = ReadConfig(&file);
	}
}

const char* FConfigFile::ReadLine(TArray<uint8_t>& line, LineSource& source) const
{
	line.Clear();
	const std::vector<uint8_t>& bytes = source.bytes;
	if (source.position >= bytes.size()) return nullptr;
	source.lineNumber++;
	while (source.position < bytes.size())
	{
		uint8_t c = bytes[source.position++];
		if (c == 0)
		{
			// Binary damage: what follows on this line is not text.
			while (source.position < bytes.size() && bytes[source.position++] != '\n') {}
			break;
		}
		if (c == '\r') continue;
		line.Push(c);
		if (c == '\n') break;
	}
	line.Push(0);
	return reinterpret_cast<const char*>(line.Data());
}

bool FConfigFile::ReadConfig(FileSys::FileReader* file)
{
	ClearConfig();
	LineSource source;
	int64_t length = file->GetLength();
	if (length > 0)
	{
		source.bytes.resize(size_t(length));
		int64_t got = file->Read(source.bytes.data(), length);
		source.bytes.resize(got > 0 ? size_t(got) : 0);
	}

	TArray<uint8_t> lineBuffer;
	FConfigSection* section = nullptr;
	while (const char* raw = ReadLine(lineBuffer, source))
	{
		char* start = const_cast<char*>(raw);
		while (*start != 0 && IsBlank(uint8_t(*start))) start++;
		char* end = start + strlen(start);
		while (end > start && IsBlank(uint8_t(end[-1]))) end--;
		*end = 0;
		if (end - start < 2) continue;
		if (start[0] == '#' || (start[0] == '/' && start[1] == '/')) continue;

		if (start[0] == '[')
		{
			if (end[-1] == ']') end[-1] = 0;
			section = NewConfigSection(start + 1);
			continue;
		}

		char* equals = strchr(start, '=');
		if (equals == nullptr || equals == start) continue;
		char* keyEnd = equals;
		while (keyEnd > start && IsBlank(uint8_t(keyEnd[-1]))) keyEnd--;
		*keyEnd = 0;
		if (section == nullptr)
		{
			// Losing the rest of the file over one stray line would let the
			// next save wipe every setting after it. Each such setting is
			// named, since the next save drops it for good.
			Printf("%s, line %d: entry \"%s\" outside of any section ignored\n", filePath.GetChars(),
				source.lineNumber, start);
			continue;
		}
		char* value = equals + 1;
		while (*value != 0 && IsBlank(uint8_t(*value))) value++;

		if (strncmp(value, "<<<", 3) == 0 && value[3] != 0)
		{
			FString endTag = value + 3;
			FString key = start;
			ReadMultiLineValue(source, section, key.GetChars(), endTag.GetChars());
		}
		else
		{
			NewConfigEntry(section, start, value);
		}
	}
	return true;
}

FConfigFile::FConfigEntry* FConfigFile::ReadMultiLineValue(LineSource& source, FConfigSection* section,
	const char* key, const char* endTag)
{
	size_t tagLength = strlen(endTag);
	TArray<uint8_t> lineBuffer;
	FString value;
	while (const char* line = ReadLine(lineBuffer, source))
	{
		if (strncmp(line, ">>>", 3) == 0 && strncmp(line + 3, endTag, tagLength) == 0)
		{
			const char* after = line + 3 + tagLength;
			if (after[strspn(after, "\r\n")] == 0)
			{
				size_t keep = value.Len();
				while (keep > 0 && (value[keep - 1] == '\n' || value[keep - 1] == '\r')) keep--;
				value.Truncate(keep);
			}
			break;
		}
		value += line;
	}
	return NewConfigEntry(section, key, value.GetChars());
}

//==========================================================================
// Writing

void FConfigFile::SeedEndTagGenerator(uint32_t seed)
{
	endTagState = 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) << 16);
}

const char* FConfigFile::GenerateEndTag(const char* value)
{
	static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
	static char tag[4 + 20 + 1];
	do
	{
		uint8_t bytes[16];
		uint64_t low = NextEndTagBits(), high = NextEndTagBits();
		memcpy(bytes, &low, 8);
		memcpy(bytes + 8, &high, 8);
		memcpy(tag, "EOV-", 4);
		char* out = tag + 4;
		for (int group = 0; group < 5; group++)
		{
			uint32_t bits = (uint32_t(bytes[group * 3]) << 16) | (uint32_t(bytes[group * 3 + 1]) << 8) |
				bytes[group * 3 + 2];
			for (int shift = 18; shift >= 0; shift -= 6)
			{
				*out++ = alphabet[(bits >> shift) & 63];
			}
		}
		*out = 0;
	} while (strstr(value, tag) != nullptr);
	return tag;
}

void FConfigFile::WriteCommentHeader(FileSys::FileWriter*) const
{
}

void FConfigFile::WriteSections(FileSys::FileWriter* file) const
{
	auto put = [file](const char* text) { file->Write(text, strlen(text)); };
	for (FConfigSection* section = sectionList; section != nullptr; section = section->next)
	{
		put(section->note.GetChars());
		put("[");
		put(section->name.GetChars());
		put("]\n");
		for (FConfigEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next)
		{
			put(entry->key);
			put("=");
			if (!NeedsMultiLine(entry->value))
			{
				put(entry->value);
				put("\n");
				continue;
			}
			FString tag = GenerateEndTag(entry->value);
			put("<<<");
			put(tag.GetChars());
			put("\n");
			put(entry->value);
			size_t length = strlen(entry->value);
			if (length > 0 && entry->value[length - 1] == '\n')
			{
				// The reader strips line breaks before a bare closing tag; a
				// character after the tag tells it to keep them.
				put(">>>");
				put(tag.GetChars());
				put(".\n");
			}
			else
			{
				put("\n>>>");
				put(tag.GetChars());
				put("\n");
			}
		}
		put("\n");
	}
}

bool FConfigFile::WriteConfigFile() const
{
	// Until the owner has finished loading, an existing file holds settings
	// that this object may not know yet.
	if (!mayWrite && (hadFile || DirEntryExists(filePath.GetChars()))) return true;

	FileSys::BufferWriter buffer;
	WriteCommentHeader(&buffer);
	WriteSections(&buffer);
	return M_ReplaceFileContents(filePath.GetChars(), buffer.GetBuffer()->data(), buffer.GetBuffer()->size());
}
