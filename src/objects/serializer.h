#pragma once
// The serializer: one JSON document, written or read field by field.
//
// The same Serialize calls write and read: each names a key (null inside an
// array, where elements go in order) and a variable. While writing, a value
// equal to the given default is left out; while reading, a missing key gives
// the default, or leaves the variable as it is when there is none. A value
// of the wrong type raises CRecoverableError with the path of the value.

#include <cstddef>
#include <cstdint>

// While set, every Serialize call behaves as if it had no default, so every
// field is written.
extern bool serializeWithoutDefaults;

class FSerializer
{
public:
	FSerializer();
	~FSerializer();
	FSerializer(const FSerializer&) = delete;
	FSerializer& operator=(const FSerializer&) = delete;

	// Starts an empty document whose root is an object.
	void OpenWriter();
	// Parses a document; false, with the reason in GetError, unless it is a
	// well-formed JSON object.
	bool OpenReader(const char* buffer, size_t length);
	void Close();

	// Closes the root object and gives the written text, or null when not
	// writing. Nothing more can be written afterwards.
	const char* GetOutput(size_t* length = nullptr);
	const char* GetError() const;

	bool isWriting() const;
	bool isReading() const;

	// While reading, false when the key is absent or holds something else.
	bool BeginObject(const char* key);
	void EndObject();
	bool BeginArray(const char* key);
	void EndArray();
	// While reading, the element count of the array being read; 0 otherwise.
	unsigned ArraySize();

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

	// The primitives below serve the Serialize functions of value types.
	enum class ReadStatus { Missing, WrongType, Ok };

	void WriteInt(const char* key, int64_t value);
	void WriteUInt(const char* key, uint64_t value);
	void WriteDouble(const char* key, double value);
	void WriteBool(const char* key, bool value);

	ReadStatus ReadInt(const char* key, int64_t& value);
	ReadStatus ReadUInt(const char* key, uint64_t& value);
	ReadStatus ReadDouble(const char* key, double& value);
	ReadStatus ReadBool(const char* key, bool& value);

	// Raises CRecoverableError naming the value under key and what it should be.
	[[noreturn]] void WrongType(const char* key, const char* expected);

private:
	struct Writer;
	struct Reader;
	Writer* w = nullptr;
	Reader* r = nullptr;
};

FSerializer& Serialize(FSerializer& arc, const char* key, int& value, int* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned int& value, unsigned int* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, double& value, double* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, bool& value, bool* defaultValue);
