// The soundfont manager: soundfonts, patch sets and FM banks found in the
// user's folders at start-up, and the readers the music library opens them
// through.

#include "common/audio/music/soundfonts.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/audio/music/music_reader.h"
#include "console/config_file.h"
#include "filesystem/filesystem.h"
#include "filesystem/find_file.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/system_hooks.h"
#include "utility/user_paths.h"

FSoundFontManager sfmanager;

namespace
{

// A reader over a private copy of the bytes.
FileSys::FileReader MemoryReader(const char* bytes, size_t length)
{
	FileSys::FileReader reader;
	void* copy = malloc(length > 0 ? length : 1);
	if (length > 0) memcpy(copy, bytes, length);
	FileSys::FileData data(copy, length, true);
	reader.OpenMemoryArray(data);
	return reader;
}

// The first 16 bytes of a file, zero-filled; false when it cannot be opened.
bool ReadSignature(const char* path, uint8_t (&head)[16])
{
	memset(head, 0, sizeof(head));
	FileSys::FileReader reader;
	if (!reader.OpenFile(path)) return false;
	reader.Read(head, sizeof(head));
	return true;
}

bool IsSoundFont2(const uint8_t (&head)[16])
{
	return memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "sfbkLIST", 8) == 0;
}

bool EndsInCfg(const char* name)
{
	const size_t length = strlen(name);
	return length > 4 && strcasecmp(name + length - 4, ".cfg") == 0;
}

// The directory part with a trailing "/", or "" when there is none.
FString DirectoryOf(FString path)
{
	FixPathSeperator(path);
	const long slash = path.LastIndexOf('/');
	return slash >= 0 ? path.Left(size_t(slash) + 1) : FString();
}

}

// ---- Readers ----

FString FSoundFontReader::MainConfigName()
{
	return BasePath() + "timidity.cfg";
}

int FSoundFontReader::pathcmp(const char* a, const char* b) const
{
	return mCaseSensitivePaths ? strcmp(a, b) : strcasecmp(a, b);
}

void FSoundFontReader::AddPath(const char* path)
{
	if (path == nullptr || *path == '\0') return;
	if (!mAllowAbsolutePaths && IsAbsPath(path)) return;
	FString copy = path;
	FixPathSeperator(copy);
	if (copy.Back() != '/') copy += '/';
	for (unsigned i = 0; i < mPaths.Size(); i++)
	{
		if (pathcmp(mPaths[i].GetChars(), copy.GetChars()) == 0)
		{
			mPaths.Delete(i);
			break;
		}
	}
	mPaths.Push(copy);
}

std::pair<FileSys::FileReader, FString> FSoundFontReader::LookupFile(const char* name)
{
	if (!IsAbsPath(name))
	{
		for (int i = int(mPaths.Size()) - 1; i >= 0; i--)
		{
			FString full = mPaths[unsigned(i)] + name;
			FileSys::FileReader reader = OpenFile(full.GetChars());
			if (reader.isOpen()) return { std::move(reader), full };
		}
	}
	FileSys::FileReader reader = OpenFile(name);
	const bool found = reader.isOpen();
	return { std::move(reader), found ? FString(name) : FString() };
}

FileSys::FileReader FSoundFontReader::Open(const char* name, std::string& filename)
{
	if (name == nullptr)
	{
		filename = MainConfigName().GetChars();
		return OpenMainConfigFile();
	}
	auto [reader, found] = LookupFile(name);
	filename = found.GetChars();
	return std::move(reader);
}

TonaryCustomReader_* FSoundFontReader::open_interface(const char* name)
{
	std::string scratch;
	FileSys::FileReader reader = Open(name, scratch);
	if (!reader.isOpen()) return nullptr;
	return GetMusicReader(reader);
}

FSF2Reader::FSF2Reader(const char* path)
{
	mMainConfigForSF2.Format("soundfont \"%s\"\n", path);
	mFilename = path;
}

FileSys::FileReader FSF2Reader::OpenMainConfigFile()
{
	if (mMainConfigForSF2.IsEmpty()) return FileSys::FileReader();
	return MemoryReader(mMainConfigForSF2.GetChars(), mMainConfigForSF2.Len());
}

FileSys::FileReader FSF2Reader::OpenFile(const char* name)
{
	FileSys::FileReader reader;
	if (strcasecmp(name, mFilename.GetChars()) == 0) reader.OpenFile(name);
	return reader;
}

FZipPatReader::FZipPatReader(const char* path)
{
	mAllowAbsolutePaths = true;
	try
	{
		resf = FileSys::FResourceFile::OpenResourceFile(path, false);
	}
	catch (const FileSys::FileSystemException&)
	{
		resf = nullptr;
	}
}

FZipPatReader::~FZipPatReader()
{
	delete resf;
}

FileSys::FileReader FZipPatReader::OpenMainConfigFile()
{
	return OpenFile("timidity.cfg");
}

FileSys::FileReader FZipPatReader::OpenFile(const char* name)
{
	FileSys::FileReader reader;
	if (resf != nullptr)
	{
		const int entry = resf->FindEntry(name);
		if (entry >= 0) return resf->GetEntryReader(uint32_t(entry), FileSys::READERKIND_MEMORY, 0);
	}
	reader.OpenFile(name);
	return reader;
}

FPatchSetReader::FPatchSetReader(const char* path)
{
	mAllowAbsolutePaths = true;
	mCaseSensitivePaths = true;
	FileSys::FileReader probe;
	if (probe.OpenFile(path))
	{
		mFullPathToConfig = path;
	}
	else if (!IsAbsPath(path))
	{
		// The last folder that holds the file wins.
		for (const char* folder : { "/usr/local/lib/timidity", "/etc/timidity", "/etc" })
		{
			FString candidate;
			candidate.Format("%s/%s", folder, path);
			FileSys::FileReader reader;
			if (reader.OpenFile(candidate.GetChars())) mFullPathToConfig = candidate;
		}
	}
	if (mFullPathToConfig.IsNotEmpty())
	{
		FixPathSeperator(mFullPathToConfig);
		mBasePath = DirectoryOf(mFullPathToConfig);
	}
}

FileSys::FileReader FPatchSetReader::OpenMainConfigFile()
{
	FileSys::FileReader reader;
	reader.OpenFile(mFullPathToConfig.GetChars());
	return reader;
}

FileSys::FileReader FPatchSetReader::OpenFile(const char* name)
{
	FileSys::FileReader reader;
	const FString path = IsAbsPath(name) ? FString(name) : mBasePath + name;
	reader.OpenFile(path.GetChars());
	return reader;
}

FLumpPatchSetReader::FLumpPatchSetReader(const char* name)
{
	mLumpIndex = fileSystem.CheckNumForFullName(name);
	mBasePath = DirectoryOf(name);
}

FileSys::FileReader FLumpPatchSetReader::OpenMainConfigFile()
{
	if (mLumpIndex < 0) return FileSys::FileReader();
	return fileSystem.OpenFileReader(mLumpIndex, FileSys::READERKIND_MEMORY, 0);
}

FileSys::FileReader FLumpPatchSetReader::OpenFile(const char* name)
{
	if (IsAbsPath(name)) return FileSys::FileReader();
	const FString path = mBasePath + name;
	const int lump = fileSystem.CheckNumForFullName(path.GetChars());
	if (lump < 0) return FileSys::FileReader();
	return fileSystem.OpenFileReader(lump, FileSys::READERKIND_MEMORY, 0);
}

// ---- The manager ----

void FSoundFontManager::ProcessOneFile(const FString& path)
{
	const FString name = ExtractFileBase(path.GetChars());
	const FString nameExt = ExtractFileBase(path.GetChars(), true);
	for (const FSoundFontEntry& entry : soundfonts)
	{
		if (entry.mName.CompareNoCase(name) == 0) return;
	}
	uint8_t head[16];
	if (!ReadSignature(path.GetChars(), head)) return;
	auto add = [&](int kind) { soundfonts.Push({ name, nameExt, path, kind }); };
	if (IsSoundFont2(head))
	{
		add(SFKIND_SF2);
		return;
	}
	if (memcmp(head, "WOPL3-BANK", 10) == 0 && head[10] == 0)
	{
		add(SFKIND_WOPL);
		return;
	}
	if ((memcmp(head, "WOPN2-BANK", 10) == 0 || memcmp(head, "WOPN2-B2NK", 10) == 0) && head[10] == 0)
	{
		add(SFKIND_WOPN);
		return;
	}
	if (head[0] != 'P' || head[1] != 'K') return;
	try
	{
		FileSys::FResourceFile* archive = FileSys::FResourceFile::OpenResourceFile(path.GetChars(), true);
		if (archive != nullptr)
		{
			if (archive->EntryCount() >= 2 && archive->FindEntry("timidity.cfg") >= 0) add(SFKIND_GUS);
			delete archive;
		}
	}
	catch (const FileSys::FileSystemException&)
	{
		// A damaged archive is no patch set; nothing is said about it.
	}
}

namespace
{

void ScanFolder(FSoundFontManager& manager, FString folder)
{
	folder = NicePath(folder.GetChars());
	FixPathSeperator(folder);
	if (folder.IsEmpty()) return;
	std::vector<FileSys::FileListEntry> files;
	FileSys::ScanDirectory(files, folder.GetChars(), "*", true);
	for (const FileSys::FileListEntry& file : files)
	{
		if (!file.folder) manager.ProcessOneFile(FString(file.filePath.c_str()));
	}
}

}

void FSoundFontManager::CollectSoundfonts()
{
	const FString documents = M_GetDocumentsPath();
	ScanFolder(*this, documents + "Velmor/soundfonts");
	ScanFolder(*this, documents + "Velmor/fm_banks");
	FConfigFile* config = SystemHooks.GetConfig != nullptr ? SystemHooks.GetConfig() : nullptr;
	if (config != nullptr && config->SetSection("SoundfontSearch.Directories"))
	{
		const char* key;
		const char* value;
		while (config->NextInSection(key, value))
		{
			if (strcasecmp(key, "Path") == 0 && value != nullptr && *value != '\0') ScanFolder(*this, value);
		}
	}
	if (soundfonts.Size() == 0)
	{
		FString fallback = NicePath("$PROGDIR/soundfonts/velmor.sf2");
		ProcessOneFile(fallback);
	}
}

const FSoundFontEntry* FSoundFontManager::FindSoundFont(const char* name, int allowed) const
{
	for (const FSoundFontEntry& entry : soundfonts)
	{
		if ((entry.type & allowed) == 0) continue;
		if (name == nullptr || *name == '\0' || entry.mName.CompareNoCase(name) == 0 ||
			entry.mNameExt.CompareNoCase(name) == 0)
		{
			DPrintf(3, "Found compatible soundfont %s\n", entry.mNameExt.GetChars());
			return &entry;
		}
	}
	for (const FSoundFontEntry& entry : soundfonts)
	{
		if ((entry.type & allowed) == 0) continue;
		DPrintf(3, "Unable to find %s soundfont. Falling back to %s\n", name, entry.mNameExt.GetChars());
		return &entry;
	}
	return nullptr;
}

FSoundFontReader* FSoundFontManager::OpenSoundFont(const char* name, int allowed)
{
	if (name == nullptr) return nullptr;
	if (EndsInCfg(name) && fileSystem.CheckNumForFullName(name) >= 0) return new FLumpPatchSetReader(name);
	uint8_t head[16];
	const bool opens = ReadSignature(name, head);
	if ((allowed & SFKIND_SF2) != 0 && opens && IsSoundFont2(head)) return new FSF2Reader(name);
	if ((allowed & SFKIND_GUS) != 0)
	{
		if (opens && head[0] == 'P' && head[1] == 'K')
		{
			auto* reader = new FZipPatReader(name);
			if (reader->isOk()) return reader;
			delete reader;
		}
		bool isFolder = false;
		if (EndsInCfg(name) && FileSys::FS_DirEntryExists(name, &isFolder) && !isFolder) return new FPatchSetReader(name);
	}
	const FSoundFontEntry* entry = FindSoundFont(name, allowed);
	if (entry == nullptr) return nullptr;
	if (entry->type == SFKIND_SF2) return new FSF2Reader(entry->mFilename.GetChars());
	return new FZipPatReader(entry->mFilename.GetChars());
}

void I_InitSoundFonts()
{
	sfmanager.CollectSoundfonts();
}
