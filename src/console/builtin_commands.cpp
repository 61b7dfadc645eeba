#include "console/builtin_commands.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/dispatch.h"
#include "console/exec_file.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "filesystem/files.h"
#include "filesystem/filesystem.h"
#include "filesystem/find_file.h"
#include "console/working_folder.h"
#include "utility/md5.h"
#include "console/printf.h"
#include "utility/string_table.h"
#include "utility/version.h"

bool execLogfile(const char* path, bool append)
{
	Logfile = fopen(path, append ? "a" : "w");
	if (Logfile == nullptr)
	{
		Printf("Could not start log %s: %s\n", path, strerror(errno));
		return false;
	}
	Printf("Log started: %s\n", myasctime());
	return true;
}

CCMD(quit)
{
	throw CExitEvent(0);
}

CCMD(exit)
{
	throw CExitEvent(0);
}

CCMD(gameversion)
{
	Printf("%s @ %s\nCommit %s\n", GetVersionString(), GetGitTime(), GetGitHash());
}

CCMD(print)
{
	if (argv.argc() != 2)
	{
		Printf("print <name>: Print a string from the string table\n");
		return;
	}
	const char* text = LocalStrings.CheckString(argv[1], nullptr, -1);
	if (text == nullptr)
	{
		Printf("%s unknown\n", argv[1]);
		return;
	}
	Printf("%s\n", text);
}

CCMD(printlocalized)
{
	if (argv.argc() < 2)
	{
		return;
	}
	const char* language = argv.argc() >= 3 ? argv[2] : "";
	if (strlen(language) < 2)
	{
		Printf("%s\n", LocalStrings.GetString(argv[1]));
		return;
	}
	// Language ids hold up to three lower-case letters, the first in the low
	// byte; a two-letter code leaves the third byte 0.
	uint32_t languageId = 0;
	for (int i = 0; i < 3 && language[i] != '\0'; i++)
	{
		languageId |= uint32_t(uint8_t(tolower(uint8_t(language[i])))) << (8 * i);
	}
	const char* text = LocalStrings.GetLanguageString(argv[1], languageId, -1);
	// Like GetString, a missing text shows as its label.
	Printf("%s\n", text != nullptr ? text : argv[1]);
}

UNSAFE_CCMD(exec)
{
	for (int i = 1; i < argv.argc(); i++)
	{
		if (!C_ExecFile(argv[i]))
		{
			Printf("Could not exec \"%s\"\n", argv[i]);
			break;
		}
	}
}

UNSAFE_CCMD(logfile)
{
	if (Logfile != nullptr)
	{
		// Printed while the log is still open, so it is the log's last line.
		Printf("Log stopped: %s\n", myasctime());
		fclose(Logfile);
		Logfile = nullptr;
	}
	if (argv.argc() >= 2)
	{
		execLogfile(argv[1], argv.argc() >= 3);
	}
}

CCMD(error)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: error <error text>\n");
		return;
	}
	I_Error("%s", argv[1]);
}

UNSAFE_CCMD(error_fatal)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: error_fatal <error text>\n");
		return;
	}
	I_FatalError("%s", argv[1]);
}

UNSAFE_CCMD(dir)
{
	const FString target = argv.argc() >= 2 ? NicePath(argv[1]) : I_GetCWD();
	FString pattern = ExtractFileBase(target.GetChars(), true);
	FString folder;
	if (strpbrk(pattern.GetChars(), "*?") != nullptr)
	{
		folder = ExtractFilePath(target.GetChars());
		// A bare pattern lists the current folder, not the root the scan
		// would make of an empty path.
		if (folder.IsEmpty())
		{
			folder = "./";
		}
	}
	else
	{
		pattern = "*";
		folder = target;
	}

	std::vector<FileSys::FileListEntry> entries;
	if (!FileSys::ScanDirectory(entries, folder.GetChars(), pattern.GetChars(), true))
	{
		Printf("Nothing matching %s\n", target.GetChars());
		return;
	}
	Printf("Listing of %s:\n", target.GetChars());
	for (const FileSys::FileListEntry& entry : entries)
	{
		// The scan's hidden flag is never set here; on this system a leading
		// dot is what hides a file.
		if (entry.hidden || entry.fileName[0] == '.')
		{
			continue;
		}
		if (entry.folder)
		{
			Printf(PRINT_BOLD, "%s <dir>\n", entry.fileName.c_str());
		}
		else
		{
			Printf("%s\n", entry.fileName.c_str());
		}
	}
}

CCMD(wdir)
{
	int fileNumber = -1;
	if (argv.argc() == 2)
	{
		fileNumber = fileSystem.CheckIfResourceFileLoaded(argv[1]);
		if (fileNumber < 0)
		{
			Printf("%s must be loaded to view its directory.\n", argv[1]);
			return;
		}
	}
	const int lumpCount = fileSystem.GetNumEntries();
	for (int lump = 0; lump < lumpCount; lump++)
	{
		if (fileNumber < 0 || fileSystem.GetFileContainer(lump) == fileNumber)
		{
			Printf("%10ld %s\n", long(fileSystem.FileLength(lump)), fileSystem.GetFileFullName(lump));
		}
	}
}

CCMD(md5sum)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: md5sum <file> ...\n");
		return;
	}
	for (int i = 1; i < argv.argc(); i++)
	{
		// A folder opens like a file here but has no bytes to sum.
		bool isFolder = false;
		if (FileSys::FS_DirEntryExists(argv[i], &isFolder) && isFolder)
		{
			Printf("%s: %s\n", argv[i], strerror(EISDIR));
			continue;
		}
		FileSys::FileReader reader;
		errno = 0;
		if (!reader.OpenFile(argv[i], 0, -1, false))
		{
			Printf("%s: %s\n", argv[i], strerror(errno != 0 ? errno : ENOENT));
			continue;
		}
		MD5Context md5;
		md5.Init();
		uint8_t block[8192];
		int64_t length;
		while ((length = reader.Read(block, sizeof(block))) > 0)
		{
			md5.Update(block, uint32_t(length));
		}
		uint8_t digest[16];
		md5.Final(digest);
		char hex[33];
		for (int j = 0; j < 16; j++)
		{
			snprintf(hex + 2 * j, 3, "%02x", digest[j]);
		}
		Printf("%s *%s\n", hex, argv[i]);
	}
}
