#pragma once
// The INI file in memory: named sections holding key=value entries, kept in
// file order. Keys and section names compare case-insensitively; keys may
// repeat within a section and every lookup answers the first match. A cursor
// (current section, next entry) drives the walking and the entry operations.
//
// Stored format, one item per line:
//   # comment              // comment
//   [Section name]
//   key=value
//   key=<<<TAG             a value over several lines, ended by ">>>TAG"
//   ...
//   >>>TAG

#include <cstdint>
#include <vector>

#include "utility/fstring.h"
#include "utility/tarray.h"

namespace FileSys
{
class FileReader;
class FileWriter;
}

class FConfigFile
{
public:
	struct FConfigEntry
	{
		char* value;
		FConfigEntry* next;
		char* key; // lives in the entry's own allocation

		void SetValue(const char* newValue);
	};

	struct FConfigSection
	{
		FString name;
		FConfigEntry* firstEntry = nullptr;
		FConfigEntry** entryTail = &firstEntry;
		FConfigSection* next = nullptr;
		FString note; // written verbatim in front of the header line
	};

	struct Position
	{
		FConfigSection* section = nullptr;
		FConfigEntry* entry = nullptr;
	};

	FConfigFile();
	explicit FConfigFile(const char* path);
	FConfigFile(const FConfigFile& other);
	FConfigFile& operator=(const FConfigFile& other);
	virtual ~FConfigFile();

	// Files.
	void ChangePathName(const char* path);
	const char* GetPathName() const { return filePath.GetChars(); }
	void LoadConfigFile();
	// Replaces the content with the file's. Each entry before the first section
	// is skipped with a warning naming it; the answer is true once the end is reached.
	bool ReadConfig(FileSys::FileReader* file);
	// Writes through a temporary file in the same folder that replaces the
	// old one only once it is complete on disk: on failure the answer is
	// false, errno tells why, and the old file is untouched. While writing is
	// not yet allowed an existing file is left alone (answer true).
	bool WriteConfigFile() const;
	void ClearConfig();
	bool HadFile() const { return hadFile; }
	bool MayWrite() const { return mayWrite; }

	// Sections.
	FConfigSection* NewConfigSection(const char* name);
	FConfigSection* FindSection(const char* name) const;
	bool SetSection(const char* name, bool allowCreate = false);
	bool SetFirstSection();
	bool SetNextSection();
	const char* GetCurrentSection() const;
	void CreateSectionAtStart(const char* name);
	void MoveSectionToStart(const char* name);
	void RenameSection(const char* oldName, const char* newName) const;
	bool DeleteCurrentSection();
	void ClearCurrentSection();
	bool SectionIsEmpty() const;
	void SetSectionNote(const char* section, const char* note);
	void SetSectionNote(FConfigSection* section, const char* note);
	void SetSectionNote(const char* note);
	void GetPosition(Position& position) const;
	void SetPosition(const Position& position);

	// Entries of the current section.
	bool NextInSection(const char*& key, const char*& value);
	const char* GetValueForKey(const char* key) const;
	FConfigEntry* FindEntry(FConfigSection* section, const char* key) const;
	void SetValueForKey(const char* key, const char* value, bool duplicates = false);
	FConfigEntry* NewConfigEntry(FConfigSection* section, const char* key, const char* value);
	void ClearKey(const char* key);

	// A tag "EOV-" plus 20 characters that does not occur in the value. The
	// text lives in a buffer shared by all calls, valid until the next one.
	static const char* GenerateEndTag(const char* value);
	// End tags come from a generator of their own, so that writing the
	// configuration never disturbs any other random sequence.
	static void SeedEndTagGenerator(uint32_t seed);

protected:
	virtual void WriteCommentHeader(FileSys::FileWriter* file) const;

	bool mayWrite = true;
	bool hadFile = true;
	FConfigSection* sectionList = nullptr;
	FConfigSection** sectionTail = &sectionList;
	FConfigSection* cursorSection = nullptr;
	FConfigEntry* cursorEntry = nullptr;
	FString filePath;

private:
	struct LineSource;

	// The next line without carriage returns; null at the end of the data.
	const char* ReadLine(TArray<uint8_t>& line, LineSource& source) const;
	FConfigEntry* ReadMultiLineValue(LineSource& source, FConfigSection* section, const char* key,
		const char* endTag);
	void WriteSections(FileSys::FileWriter* file) const;
	static void FreeSection(FConfigSection* section);
	static void FreeEntry(FConfigEntry* entry);
};
