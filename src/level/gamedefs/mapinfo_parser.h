#pragma once
// The MAPINFO reader. So far only what the block parsers of other
// subsystems need from it: the scanner and the reading of an opening brace.

class FScanner;

struct FMapInfoParser
{
	explicit FMapInfoParser(FScanner& scanner) : sc(scanner) {}

	void ParseOpenBrace();
	// After the "damagetype" keyword; defined with the damage types.
	void ParseDamageDefinition();

	FScanner& sc;
};
