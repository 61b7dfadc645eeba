#pragma once
// The format engine of the script string type, behind every printing native
// (String.Format and AppendFormat, the console prints, the script scanner's
// messages, Object.ThrowAbortException).
//
// How a variadic native receives its arguments: the compiler passes the
// declared parameters, then the variadic values one slot each (integer in
// VMValue::i, float in VMValue::f, string as the address of an FString in
// VMValue::a, pointer in VMValue::a), and appends one hidden last parameter,
// a pointer (VMValue::a) to a constant byte array that holds the register
// kind of every parameter before it, self included: 0 integer, 1 float,
// 2 string, 3 pointer. Entry k of the array describes param[k]; the array
// has paramCount - 1 entries, none for the hidden pointer itself.
//
// Format: param[formatPos] is the format string (an FString*), argument n
// (n >= 1) of the format is param[formatPos + n], and it must lie before the
// hidden type list: formatPos + n < paramCount - 1.

#include "utility/fstring.h"
#include "scripting/vm/value.h"

// Widths and precisions, from the format text or a '*' argument, are limited
// to this magnitude; anything larger aborts instead of padding the output
// with gigabytes.
constexpr int FormatMaxWidth = 1024;

// Formats parameter formatPos of a variadic native call with the arguments after it;
// the hidden type-tag list is the last parameter. Aborts the script on a bad format.
FString FStringFormat(VMValue* param, int paramCount, int formatPos);
