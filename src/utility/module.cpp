#include "utility/module.h"

#include <cstring>
#include <dlfcn.h>

namespace
{

FString& ModuleDirectory()
{
	static FString directory = ".";
	return directory;
}

}

ModuleSymbol::ModuleSymbol(FModule& module, const char* name, bool optional)
	: Name(name), Optional(optional)
{
	module.Register(this);
}

void FModule::Register(ModuleSymbol* symbol)
{
	symbol->Next = nullptr;
	if (Last == nullptr)
	{
		First = symbol;
	}
	else
	{
		Last->Next = symbol;
	}
	Last = symbol;
}

bool FModule_IsLibraryName(const char* name)
{
	if (name == nullptr || name[0] == 0 || name[0] == '.')
	{
		return false;
	}
	for (const char* cursor = name; *cursor != 0; cursor++)
	{
		if (*cursor == '/' || static_cast<unsigned char>(*cursor) < 0x20)
		{
			return false;
		}
	}
	// "name.so" or "name.so.<digits and dots>".
	const char* extension = strstr(name, ".so");
	while (extension != nullptr)
	{
		const char* rest = extension + 3;
		if (*rest == 0)
		{
			return extension != name;
		}
		if (*rest == '.')
		{
			bool version = rest[1] != 0;
			for (const char* cursor = rest + 1; *cursor != 0; cursor++)
			{
				if (!(*cursor >= '0' && *cursor <= '9') && *cursor != '.')
				{
					version = false;
				}
			}
			if (version)
			{
				return extension != name;
			}
		}
		extension = strstr(extension + 1, ".so");
	}
	return false;
}

bool FModule::Open(const char* name)
{
	if (!FModule_IsLibraryName(name))
	{
		Error.Format("\"%s\" is no plain shared-library name", name != nullptr ? name : "");
		return false;
	}
	Unload();
	Handle = dlopen(name, RTLD_LAZY);
	if (Handle == nullptr)
	{
		// The loader's text names the library and the reason ("cannot open
		// shared object file: No such file or directory").
		const char* reason = dlerror();
		Error = reason != nullptr ? reason : FStringf("%s: cannot be loaded", name).GetChars();
		return false;
	}
	Error = "";
	return true;
}

void* FModule::GetSym(const char* name)
{
	return Handle != nullptr ? dlsym(Handle, name) : nullptr;
}

void FModule::Unload()
{
	if (Handle != nullptr)
	{
		dlclose(Handle);
		Handle = nullptr;
	}
}

bool FModule::Load(std::initializer_list<const char*> names)
{
	for (const char* name : names)
	{
		if (name == nullptr || name[0] == 0 || !Open(name))
		{
			continue;
		}
		for (ModuleSymbol* symbol = First; symbol != nullptr; symbol = symbol->Next)
		{
			symbol->Address = dlsym(Handle, symbol->Name);
			if (symbol->Address == nullptr && !symbol->Optional)
			{
				Unload();
				break;
			}
		}
		if (Handle != nullptr)
		{
			return true;
		}
	}
	return false;
}

void FModule_SetProgDir(const char* dir)
{
	ModuleDirectory() = dir != nullptr ? dir : ".";
}

const FString& FModule_GetProgDir()
{
	return ModuleDirectory();
}
