#pragma once
// The base-game files the launcher knows by name, with the titles under
// which it shows them: the classic eleven, and every other file name the
// engine's own base-game search asks for (its IWADINFO list), under the
// engine's name for that game, so that a base game the engine finds is
// offered the way the others are.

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
	freedm,
	doom1,
	heretic1,
	hexdd,
	strife0,
	chex3,
};

// The lower-case file name.
std::string_view RawValue(KnownIWAD iwad);
std::string_view Title(KnownIWAD iwad);
// The file whose raw value is exactly this text; callers lower-case first.
std::optional<KnownIWAD> KnownIWADNamed(std::string_view rawValue);
