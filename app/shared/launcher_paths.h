#pragma once
// The two folders the launcher finds game files in: the application's
// Documents folder, where the user's files are named by absolute path, and
// the application bundle's resource folder, whose files are named by their
// bare names (the process works in that folder).

#include <string>
#include <string_view>

struct LauncherPaths
{
	// Without a trailing slash.
	std::string documents;
	std::string bundle;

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
	// named bare. A name that is not a plain file name stays in Documents,
	// where the launch check refuses it.
	std::string resolve(std::string_view name) const;
};

// A name that stays inside the folder it is joined to: not empty, not "."
// or "..", without "/" and NUL.
bool IsPlainFileName(std::string_view name);
