#pragma once
// The base-game files the launcher knows by name, with the titles under
// which it shows them.

#include <optional>
#include <string_view>

enum class KnownIWAD
{
	doom,
	doom2,
	doomu,
	plutonia,
	tnt,
	hexen,
	heretic,
	strife1,
	chex,
	freedoom1,
	freedoom2,
};

// The lower-case file name.
std::string_view RawValue(KnownIWAD iwad);
std::string_view Title(KnownIWAD iwad);
// The file whose raw value is exactly this text; callers lower-case first.
std::optional<KnownIWAD> KnownIWADNamed(std::string_view rawValue);
