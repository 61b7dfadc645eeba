#pragma once
// Soundfonts and instrument banks for the music library's synthesizers: the
// files found at start-up, and readers through which the library opens a
// set's configuration and every file it names.

#include <string>

#include <tonary.h>

#include "filesystem/files.h"
#include "filesystem/resource_file.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

enum
{
	SFKIND_SF2 = 1,
	SFKIND_GUS = 2,
	SFKIND_WOPL = 4,
	SFKIND_WOPN = 8,
};

struct FSoundFontEntry
{
	FString mName;     // file name without folder and extension
	FString mNameExt;  // file name without folder
	FString mFilename; // the path the scan found
	int32_t type;      // one SFKIND_ bit
};

class FSoundFontReader
{
public:
	virtual ~FSoundFontReader() = default;
	virtual FileSys::FileReader OpenMainConfigFile() = 0;
	virtual FString MainConfigName();
	virtual FileSys::FileReader OpenFile(const char* name) = 0;
	virtual FString BasePath() { return ""; }
	virtual FileSys::FileReader Open(const char* name, std::string& filename);
	virtual void Release() { delete this; }

	// The reader of a file and the name it was found under (empty when none).
	std::pair<FileSys::FileReader, FString> LookupFile(const char* name);
	void AddPath(const char* path);
	int pathcmp(const char* a, const char* b) const;
	// The file in a new record for the library, or null.
	TonaryCustomReader_* open_interface(const char* name);

	const TArray<FString>& SearchPaths() const { return mPaths; }

protected:
	bool mAllowAbsolutePaths = false;
	bool mCaseSensitivePaths = false;
	TArray<FString> mPaths;
};

// A SoundFont 2 file: its configuration is one generated line naming it.
class FSF2Reader : public FSoundFontReader
{
public:
	explicit FSF2Reader(const char* path);
	FileSys::FileReader OpenMainConfigFile() override;
	FileSys::FileReader OpenFile(const char* name) override;

private:
	FString mMainConfigForSF2;
	FString mFilename;
};

// A GUS patch set in a zip archive with its timidity.cfg.
class FZipPatReader : public FSoundFontReader
{
public:
	explicit FZipPatReader(const char* path);
	~FZipPatReader() override;
	FileSys::FileReader OpenMainConfigFile() override;
	FileSys::FileReader OpenFile(const char* name) override;
	bool isOk() const { return resf != nullptr; }

private:
	FileSys::FResourceFile* resf = nullptr;
};

// A patch set in a folder on disk, by its configuration file.
class FPatchSetReader : public FSoundFontReader
{
public:
	explicit FPatchSetReader(const char* path);
	FileSys::FileReader OpenMainConfigFile() override;
	FileSys::FileReader OpenFile(const char* name) override;
	FString BasePath() override { return mBasePath; }

private:
	FString mBasePath;
	FString mFullPathToConfig;
};

// A patch set inside the loaded game data, by its configuration lump.
class FLumpPatchSetReader : public FSoundFontReader
{
public:
	explicit FLumpPatchSetReader(const char* name);
	FileSys::FileReader OpenMainConfigFile() override;
	FileSys::FileReader OpenFile(const char* name) override;
	FString BasePath() override { return mBasePath; }

private:
	int mLumpIndex;
	FString mBasePath;
};

class FSoundFontManager
{
public:
	void CollectSoundfonts();
	// The first entry of an allowed kind that the name names, else the first
	// of an allowed kind; null when none.
	const FSoundFontEntry* FindSoundFont(const char* name, int allowed) const;
	FSoundFontReader* OpenSoundFont(const char* name, int allowed);
	const TArray<FSoundFontEntry>& GetList() const { return soundfonts; }
	void ProcessOneFile(const FString& path);
	void Clear() { soundfonts.Clear(); }

private:
	TArray<FSoundFontEntry> soundfonts;
};

extern FSoundFontManager sfmanager;

void I_InitSoundFonts();
