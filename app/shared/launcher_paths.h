#pragma once
// The folders the launcher finds game files in: the application's
// Documents folder, where the user's files are named by absolute path; the
// application bundle's resource folder, whose files are named by their bare
// names (the process works in that folder); and the engine's own base-game
// folders (a distribution's shared folder of free base games), whose base
// games are offered by absolute path and only read: the launcher never
// writes, copies or deletes there.

#include <string>
#include <string_view>
#include <vector>

struct LauncherPaths
{
	// Without a trailing slash.
	std::string documents;
	std::string bundle;
	// In the engine's search order; none holds Documents or the bundle.
	std::vector<std::string> searchFolders = {};

	// The Documents path, one "/" and the name.
	std::string inDocuments(std::string_view name) const
	{
		std::string path = documents;
		path += '/';
		path += name;
		return path;
	}

	// The path of a stored file name: in the Documents folder, unless it is
	// missing there and the bundle offers a file of that name, which is then
	// named bare, or else the first search folder holds a base game of that
	// name, named by its path there. A name that is not a plain file name
	// stays in Documents, where the launch check refuses it.
	std::string resolve(std::string_view name) const;
	// The search folder the path lies in as a plain file name; nullptr for
	// any other path.
	const std::string* searchFolderOf(std::string_view path) const;
};

// A name that stays inside the folder it is joined to: not empty, not "."
// or "..", without "/" and NUL.
bool IsPlainFileName(std::string_view name);
