#pragma once
// Why a stored or received record could not be read: the kind of fault, the
// place in the stored form and a description, as the diagnostics print it.

#include <string>
#include <utility>

struct DecodingError
{
	enum class Kind
	{
		TypeMismatch,
		KeyNotFound,
		DataCorrupted,
	};

	Kind kind = Kind::DataCorrupted;
	// Keys and indices from the root, as "[1][0].fullPath"; empty for the
	// root itself.
	std::string codingPath;
	std::string message;

	// Fills *into when the caller asked for the reason; false, for returning.
	static bool fail(DecodingError* into, Kind kind, std::string codingPath, std::string message)
	{
		if (into != nullptr)
			*into = {kind, std::move(codingPath), std::move(message)};
		return false;
	}

	// The message, with the place when it is not the root.
	std::string description() const
	{
		return codingPath.empty() ? message : message + " (at " + codingPath + ")";
	}
};
