// A map from strings to strings that is saved with the game and converts to
// and from the text of a JSON object; DictionaryIterator walks one in the
// map's node order, not in the order of insertion.

class Dictionary native
{
	native static Dictionary Create();
	// Null for the text "null"; aborts on a text that is no JSON object of
	// string values.
	native static Dictionary FromString(String s);

	native void Insert(String key, String value);
	// The empty string for an absent key, which is not added.
	native String At(String key) const;
	native void Remove(String key);
	native String ToString() const;
}

class DictionaryIterator native
{
	native static DictionaryIterator Create(Dictionary dict);
	native bool Next();
	native String Key() const;
	native String Value() const;
}
