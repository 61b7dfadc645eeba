#pragma once
// The flags of a damage call and the damage of a telefrag: the actors deal
// the damage (simulation/actors/interactions.h), movement and the specials
// ask for it through their hook tables, so the flags lie below all three.

// Damage flags passed with P_DamageMobj.
enum : int
{
	DMG_NO_ARMOR = 1,
	DMG_INFLICTOR_IS_PUFF = 2,
	DMG_THRUSTLESS = 4,
	DMG_FORCED = 8,
	// The kickback goes along the angle passed rather than from the inflictor.
	DMG_USEANGLE = 0x200,

	// Armour and other absorbing inventory are skipped.
	DAMF_NOARMOR = 0x1,
	DAMF_NOTHRUST = 0x4,
	// Skips invulnerability, god modes, damage factors, protection and the
	// buddha rules.
	DAMF_FORCED = 0x8,
	DAMF_NOFACTOR = 0x10,
	// The attack came from a player's weapon.
	DAMF_PLAYERATTACK = 0x20,
	DAMF_FOILINVUL = 0x40,
	DAMF_FOILBUDDHA = 0x80,
	DAMF_NOPROTECT = 0x100,
	DAMF_NOPAIN = 0x400,
	DAMF_NOENHANCE = 0x1000,
};

// A telefrag's damage: more than any actor's health.
constexpr int TELEFRAG_DAMAGE = 1000000;
