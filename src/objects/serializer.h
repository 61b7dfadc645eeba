#pragma once
// The serializer: one JSON document, written or read field by field.
//
// The same Serialize calls write and read: each names a key (ignored inside
// an array, where elements go in order) and a variable. While writing inside
// an object, a value equal to the given default is left out; while reading,
// an absent key leaves the variable as it is, so callers start from the
// defaults. A value of the wrong JSON type prints a warning and is counted;
// Close turns the count into one recoverable error, so a damaged savegame
// reports every problem instead of the first one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

// While set, every Serialize call behaves as if it had no default, so every
// field is written.
extern bool serializeWithoutDefaults;

class DObject;
class PClass;
template<class T>
class TObjPtr;
struct FReferenceField;
class Dictionary;
class VMFunction;
struct FRenderStyle;
namespace FileSys { struct FCompressedBuffer; class FileData; class FileReader; }

struct FSerializerWriter;
struct FSerializerReader;

// A script number that was saved without knowing its JSON number kind.
struct NumericValue
{
	enum Type : uint8_t { NM_none, NM_signed, NM_unsigned, NM_float };
	Type type = NM_none;
	union
	{
		int64_t signedval;
		uint64_t unsignedval;
		double floatval;
	};
	NumericValue() : unsignedval(0) {}
	bool operator==(const NumericValue& other) const { return type == other.type && unsignedval == other.unsignedval; }
};

struct FunctionPointerValue
{
	FString ClassName;
	FString FunctionName;
};

class FSerializer
{
public:
	FSerializer() = default;
	virtual ~FSerializer();
	FSerializer(const FSerializer&) = delete;
	FSerializer& operator=(const FSerializer&) = delete;

	// Each refuses with false while the serializer is open.
	bool OpenWriter(bool pretty = false);
	// Copies the text, which stays the caller's.
	bool OpenReader(const char* text, size_t length);
	// Takes the block over and parses it where it lies. An owned block whose
	// last byte is zero (as FileReader::ReadPadded(1) reads it) is the text
	// and its end mark; any other block is copied first, as the parse writes
	// into its text and needs that mark. False for an empty block.
	bool OpenReader(FileSys::FileData&& text);
	// Reads the whole file into a block of the serializer's own; false when
	// the file is empty or cannot be read whole.
	bool OpenReader(FileSys::FileReader& file);
	// The text of a record made by GetCompressedOutput; false when it holds
	// nothing, cannot be unpacked or fails its checksum.
	bool OpenReader(FileSys::FCompressedBuffer* buffer);
	// Raises "%d errors parsing JSON" when reading went wrong anywhere.
	void Close();

	// Appends the object table, closes the root object and gives the text,
	// or null when not writing. The text lives until Close.
	const char* GetOutput(size_t* length = nullptr);
	FileSys::FCompressedBuffer GetCompressedOutput();
	// The parser's complaint about the text, or "" when it parsed.
	const char* GetError() const;

	bool isWriting() const { return w != nullptr; }
	bool isReading() const { return r != nullptr; }

	bool BeginObject(const char* key);
	void EndObject();
	bool BeginArray(const char* key);
	void EndArray();
	// While reading, the element count of the array being read; 0 otherwise.
	unsigned ArraySize();
	bool canSkip() const;
	void WriteKey(const char* key);

	// Lookups consume an element inside an array, like every read there.
	bool HasKey(const char* key);
	bool HasObject(const char* key);
	bool IsKeyNull(const char* key);
	const char* GetString(const char* key);
	int GetSize(const char* key);
	// Walks the members of the current object; a following lookup with a
	// null key reads the member just handed out.
	const char* GetKey();
	bool ReadOptionalInt(const char* key, int& value);
	void AddString(const char* key, const char* text);

	FSerializer& ScriptNum(const char* key, int& number);
	FSerializer& StringPtr(const char* key, const char*& text);
	FSerializer& SerializeMemory(const char* key, void* memory, size_t length);

	void WriteObjects();
	void ReadObjects(bool hubtravel);
	// A check of a document before anything is restored from it: the
	// classes its "objects" array names, in order (null for a name this
	// program does not know), without creating any object (false when it
	// has no such array), and whether the reference stored under a key of the
	// current object is one that reading would take for the field.
	bool ReadObjectClasses(TArray<PClass*>& classes);
	bool StoredReferenceFits(const char* key, const FReferenceField& field, const TArray<PClass*>& classes);

	virtual void CloseReaderCustom() {}
	virtual FSerializer& Sprite(const char* key, int& sprite, int* defaultValue);
	virtual FSerializer& StatePointer(const char* key, void* state, bool* found);

	template<class T>
	FSerializer& operator()(const char* key, T& value)
	{
		return Serialize(*this, key, value, (T*)nullptr);
	}
	template<class T>
	FSerializer& operator()(const char* key, T& value, T& defaultValue)
	{
		return Serialize(*this, key, value, &defaultValue);
	}

	// Prints a reading problem with the warning colour and counts it.
	void Warn(const char* format, ...);

	FSerializerWriter* w = nullptr;
	FSerializerReader* r = nullptr;
	bool soundNamesAreUnique = false;
	int mErrors = 0;
	int mObjectErrors = 0;
	FString mLumpName;

protected:
	void CloseStates();

private:
	// Takes a block whose last byte is zero, the text before it parsed in
	// place.
	bool OpenParseable(FileSys::FileData&& text);
};

// Engine strings hold Latin-1 bytes; JSON strings are UTF-8. Both return a
// process-wide buffer that the next conversion overwrites (or the input
// itself when there is nothing to convert).
const char* StringToUnicode(const char* text, int length = -1);
const char* UnicodeToString(const char* text);

FSerializer& Serialize(FSerializer& arc, const char* key, bool& value, bool* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, int& value, int* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned int& value, unsigned int* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, long& value, long* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned long& value, unsigned long* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, long long& value, long long* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned long long& value, unsigned long long* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, char& value, char* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, signed char& value, signed char* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, short& value, short* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned char& value, unsigned char* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned short& value, unsigned short* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, double& value, double* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, float& value, float* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FString& value, FString* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, char*& value, char** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FName& value, FName* defaultValue);
// With found, reading also tells whether the key held a class name or null.
FSerializer& Serialize(FSerializer& arc, const char* key, PClass*& value, PClass** defaultValue, bool* found = nullptr);
FSerializer& Serialize(FSerializer& arc, const char* key, NumericValue& value, NumericValue* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FRenderStyle& value, FRenderStyle* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, Dictionary*& value, Dictionary** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, VMFunction*& value, VMFunction** defaultValue);
FSerializer& SerializeFunctionPointer(FSerializer& arc, const char* key, FunctionPointerValue*& value);

// Object references: an index into the document's "objects" array.
FSerializer& Serialize(FSerializer& arc, const char* key, DObject*& value, DObject** defaultValue, bool* found = nullptr);

// What an object reference field may hold: objects of its class or of a
// class derived from it (any object without one), and, in a field where it
// means that no weapon change is pending, the marker WP_NOCHANGE, stored as
// -1. A required field must name an object (when the program has its
// class: without it none could be there).
struct FReferenceField
{
	const PClass* objectClass = nullptr;
	bool noChange = false;
	bool required = false;

	bool Holds(const PClass* storedClass) const;
};

// One reference of such a field. Reading refuses a stored object of another
// class, and a -1 in a field without the marker, as it refuses an index
// outside the document's objects: the reference reads as null, with the
// warning "Invalid object reference for '<key>'", which counts as an error of
// the document (closing it then fails).
FSerializer& SerializeReference(FSerializer& arc, const char* key, DObject*& value, const FReferenceField& field,
	bool* found = nullptr);

// A class derived from DObject. Completeness is tested first: the pointer
// forms of classes only declared where they are saved (PClass) must not
// reach the base test, which needs the whole class.
template<class T>
concept SavedObjectClass = requires { sizeof(T); } && std::is_base_of_v<DObject, T> && !std::is_same_v<T, DObject>;

template<SavedObjectClass T>
FSerializer& Serialize(FSerializer& arc, const char* key, T*& value, T**)
{
	DObject* object = value;
	SerializeReference(arc, key, object, FReferenceField{ T::RegistrationInfo.MyClass });
	value = static_cast<T*>(object);
	return arc;
}

template<SavedObjectClass T>
FSerializer& Serialize(FSerializer& arc, const char* key, TObjPtr<T>& value, TObjPtr<T>*)
{
	DObject* object = value.ForceGet();
	SerializeReference(arc, key, object, FReferenceField{ T::RegistrationInfo.MyClass });
	if (arc.isReading())
		value = static_cast<T*>(object);
	return arc;
}

template<class T>
FSerializer& Serialize(FSerializer& arc, const char* key, TArray<T>& value, TArray<T>* defaultValue)
{
	if (arc.isWriting())
	{
		if (key != nullptr && value.Size() == 0)
			return arc;
		if (arc.BeginArray(key))
		{
			const bool useDefaults = defaultValue != nullptr && !serializeWithoutDefaults;
			for (unsigned i = 0; i < value.Size(); i++)
			{
				T* def = useDefaults && i < defaultValue->Size() ? &(*defaultValue)[i] : nullptr;
				Serialize(arc, nullptr, value[i], def);
			}
			arc.EndArray();
		}
	}
	else if (arc.isReading())
	{
		if (!arc.BeginArray(key))
		{
			value.Clear();
			return arc;
		}
		const unsigned size = arc.ArraySize();
		value.Resize(size);
		for (unsigned i = 0; i < size; i++)
			Serialize(arc, nullptr, value[i], (T*)nullptr);
		arc.EndArray();
	}
	return arc;
}

// A fixed array is written whole; a stored array of another length gives
// only the elements both have, so a damaged or foreign savegame can neither
// write past the record's array nor leave it half-read.
template<class T>
void SerializeFixedArray(FSerializer& arc, const char* key, T* values, unsigned count)
{
	if (!arc.BeginArray(key))
	{
		return;
	}
	const unsigned stored = arc.isReading() ? (arc.ArraySize() < count ? arc.ArraySize() : count) : count;
	for (unsigned i = 0; i < stored; i++)
	{
		Serialize(arc, nullptr, values[i], (T*)nullptr);
	}
	arc.EndArray();
}

// The dictionary's JSON object text, and back.
FString DictionaryToString(const Dictionary& dictionary);
Dictionary* DictionaryFromString(const FString& text);
