#include "shared/file_placement.h"

#include <algorithm>

#include "shared/lowercase.h"
#include "shared/velmor_file.h"

Placement PlaceDocumentsEntry(std::string_view name)
{
	const std::string extension = Lowercased(PathExtension(name));
	if (extension == "wad" || extension == "ipk3")
		return {true, true};
	if (extension == "iwad")
		return {true, false};
	if (extension == "pk3" || extension == "ipk7" || extension == "zip")
		return {false, true};
	return {};
}

Placement PlaceBundleEntry(std::string_view name)
{
	if (name == BundleConfigurationFile)
		return {};
	const std::string extension = Lowercased(PathExtension(name));
	if (extension == "wad")
		return {true, true};
	if (extension == "iwad")
		return {true, false};
	const bool archive = extension == "ipk3" || extension == "pk3" || extension == "ipk7" || extension == "zip";
	const bool excluded = std::find(ExcludedBundleFiles.begin(), ExcludedBundleFiles.end(), name) !=
		ExcludedBundleFiles.end();
	return {false, archive && !excluded};
}

Placement PlaceSearchFolderEntry(std::string_view name)
{
	return {PlaceDocumentsEntry(name).baseGame, false};
}
