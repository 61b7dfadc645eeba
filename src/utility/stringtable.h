#pragma once
// The table of user-visible texts. Until the localisation data is loaded the
// table holds no text, and every lookup answers with the label itself, which
// is also what a loaded table answers for a label it lacks.

class FStringTable
{
public:
	// The text of a label (given without its leading "$"), or the label.
	const char* GetString(const char* label) const;
};

extern FStringTable LocalStrings;
