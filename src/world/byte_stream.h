#pragma once
// The big-endian byte streams of network packets, net commands and demos.
//
// Writers work on buffers the engine sized itself and advance a plain cursor.
// Everything received from a peer or loaded from a file is read through
// FByteReader instead, which never passes the end it was given: a read that
// does not fit yields 0 (or an empty string), moves to the end and marks the
// reader failed, so a caller checks once after a whole record.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"

void WriteInt8(uint8_t value, uint8_t** stream);
void WriteInt16(int16_t value, uint8_t** stream);
void WriteInt32(int32_t value, uint8_t** stream);
void WriteInt64(int64_t value, uint8_t** stream);
// Floating-point values travel as the big-endian image of their IEEE bits.
void WriteFloat(float value, uint8_t** stream);
void WriteDouble(double value, uint8_t** stream);
// The characters and the terminating zero; null writes an empty string.
void WriteString(const char* text, uint8_t** stream);

class FByteReader
{
public:
	FByteReader(const uint8_t* data, size_t length) : position(data), start(data), end(data + length) {}

	uint8_t ReadInt8();
	int16_t ReadInt16();
	int32_t ReadInt32();
	int64_t ReadInt64();
	float ReadFloat();
	double ReadDouble();
	// A pointer into the buffer itself, valid as long as the buffer; "" when
	// no terminator comes before the end.
	const char* ReadStringConst();
	FString ReadString();
	// count bytes in place; null when they do not fit.
	const uint8_t* ReadBytes(size_t count) { return Take(count); }
	// Steps over count bytes or a string without looking at them.
	void Skip(size_t count);
	void SkipString();

	bool Failed() const { return failed; }
	// Marks the data as unusable, for a value that fits but cannot be right.
	void Fail();
	bool AtEnd() const { return position >= end; }
	size_t Remaining() const { return size_t(end - position); }
	size_t Offset() const { return size_t(position - start); }
	const uint8_t* Position() const { return position; }

private:
	// The position of count bytes to read, or null (and the reader failed)
	// when they do not fit.
	const uint8_t* Take(size_t count);
	uint64_t ReadBigEndian(size_t count);

	const uint8_t* position;
	const uint8_t* start;
	const uint8_t* end;
	bool failed = false;
};
