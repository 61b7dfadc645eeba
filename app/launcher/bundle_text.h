#pragma once
// Text files among the bundle's resources (help, release notes), read whole
// each time they are asked for.

#include <optional>
#include <string>
#include <string_view>

struct BundleText
{
	enum class Status
	{
		missing,
		// Could not be read, or is not valid UTF-8.
		unreadable,
		read,
	};

	Status status = Status::missing;
	std::string text;
};

// "<bundle>/<name>.<extension>"; only a regular file counts as present.
BundleText ReadBundleText(const std::string& bundlePath, std::string_view name, std::string_view extension);
