#pragma once
// The classic lump container: IWADs and PWADs with 8-character names and
// marker-pair namespaces.

#include "filesystem/resource_file.h"

namespace FileSys
{

class FWadFile : public FResourceFile
{
public:
	FWadFile(const char* fileName, FileReader& file, StringPool* pool) : FResourceFile(fileName, file, pool) {}

	bool Open(LumpFilterInfo* filter, FSMessageFunc callback);
	void SetNamespace(const char* startMarker, const char* endMarker, namespace_t space, FSMessageFunc callback,
		bool flatRule = false);
	void SkinHack(FSMessageFunc callback);
};

}
