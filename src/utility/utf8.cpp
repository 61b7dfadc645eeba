#include "utility/utf8.h"

#include "utility/tarray.h"

namespace
{

// One buffer for both forms of MakeUTF8; grown as needed and never shrunk.
TArray<uint8_t> UTF8Buffer;

bool IsContinuation(uint8_t byte)
{
	return byte >= 0x80 && byte <= 0xBF;
}

}

int utf8_encode(int codepoint, uint8_t* out, int* length)
{
	if (codepoint < 0 || codepoint > 0x10FFFF)
	{
		return -1;
	}
	if (codepoint < 0x80)
	{
		out[0] = uint8_t(codepoint);
		*length = 1;
	}
	else if (codepoint < 0x800)
	{
		out[0] = uint8_t(0xC0 | (codepoint >> 6));
		out[1] = uint8_t(0x80 | (codepoint & 0x3F));
		*length = 2;
	}
	else if (codepoint < 0x10000)
	{
		out[0] = uint8_t(0xE0 | (codepoint >> 12));
		out[1] = uint8_t(0x80 | ((codepoint >> 6) & 0x3F));
		out[2] = uint8_t(0x80 | (codepoint & 0x3F));
		*length = 3;
	}
	else
	{
		out[0] = uint8_t(0xF0 | (codepoint >> 18));
		out[1] = uint8_t(0x80 | ((codepoint >> 12) & 0x3F));
		out[2] = uint8_t(0x80 | ((codepoint >> 6) & 0x3F));
		out[3] = uint8_t(0x80 | (codepoint & 0x3F));
		*length = 4;
	}
	return 0;
}

int utf8_decode(const uint8_t* text, int* length)
{
	*length = 1;
	const int b1 = text[0];
	if (b1 < 0x80)
	{
		return b1;
	}
	// Each later byte is read only after the one before it was a continuation
	// byte, so a terminating zero always stops the walk.
	if (!IsContinuation(text[1]))
	{
		return -1;
	}
	const int b2 = text[1] & 0x3F;
	if (b1 >= 0xC0 && b1 <= 0xDF)
	{
		const int codepoint = (b1 & 0x1F) << 6 | b2;
		if (codepoint < 0x80)
		{
			return -1; // overlong
		}
		*length = 2;
		return codepoint;
	}
	if (!IsContinuation(text[2]))
	{
		return -1;
	}
	const int b3 = text[2] & 0x3F;
	if (b1 >= 0xE0 && b1 <= 0xEF)
	{
		const int codepoint = (b1 & 0x0F) << 12 | b2 << 6 | b3;
		if (codepoint < 0x800 || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
		{
			return -1;
		}
		*length = 3;
		return codepoint;
	}
	if (b1 >= 0xF0 && b1 <= 0xF7)
	{
		if (!IsContinuation(text[3]))
		{
			return -1;
		}
		const int codepoint = (b1 & 0x07) << 18 | b2 << 12 | b3 << 6 | (text[3] & 0x3F);
		if (codepoint < 0x10000 || codepoint > 0x10FFFF)
		{
			return -1;
		}
		*length = 4;
		return codepoint;
	}
	return -1;
}

int GetCharFromString(const uint8_t*& text)
{
	const uint8_t byte = *text;
	if (byte >= 0xC0)
	{
		int length;
		const int codepoint = utf8_decode(text, &length);
		if (codepoint >= 0)
		{
			text += length;
			return codepoint;
		}
	}
	text++;
	if (byte >= 0x80 && byte <= 0x9F)
	{
		return Win1252Table[byte - 0x80];
	}
	return byte;
}

const char* MakeUTF8(const char* text, int* count)
{
	int characters = 0;
	UTF8Buffer.Clear();
	if (text != nullptr)
	{
		auto in = reinterpret_cast<const uint8_t*>(text);
		for (;;)
		{
			const int codepoint = GetCharFromString(in);
			if (codepoint == 0)
			{
				break;
			}
			uint8_t encoded[4];
			int length;
			utf8_encode(codepoint, encoded, &length);
			for (int i = 0; i < length; i++)
			{
				UTF8Buffer.Push(encoded[i]);
			}
			characters++;
		}
	}
	UTF8Buffer.Push(0);
	if (count != nullptr)
	{
		*count = characters;
	}
	return reinterpret_cast<const char*>(UTF8Buffer.Data());
}

const char* MakeUTF8(int codepoint, int* length)
{
	UTF8Buffer.Resize(5);
	int written = 0;
	if (utf8_encode(codepoint, UTF8Buffer.Data(), &written) < 0)
	{
		written = 0;
	}
	UTF8Buffer[written] = 0;
	if (length != nullptr)
	{
		*length = written;
	}
	return reinterpret_cast<const char*>(UTF8Buffer.Data());
}

std::wstring WideString(const char* text)
{
	std::wstring result;
	if (text == nullptr)
	{
		return result;
	}
	auto in = reinterpret_cast<const uint8_t*>(text);
	for (int codepoint = GetCharFromString(in); codepoint != 0; codepoint = GetCharFromString(in))
	{
		result.push_back(wchar_t(codepoint));
	}
	return result;
}

bool myislower(int codepoint)
{
	return codepoint >= 0 && codepoint <= 0xFFFF && LowerFlags[codepoint] != 0;
}

bool myisupper(int codepoint)
{
	return codepoint >= 0 && codepoint <= 0xFFFF && UpperFlags[codepoint] != 0;
}

int getAlternative(int codepoint)
{
	switch (codepoint)
	{
	case '{': return '(';
	case '}': return ')';
	case 0x017F: return 's'; // long s
	// Romanian comma-below letters to the cedilla forms fonts usually have.
	case 0x0218: return 0x015E;
	case 0x0219: return 0x015F;
	case 0x021A: return 0x0162;
	case 0x021B: return 0x0163;

	// Greek: accented letters to plain ones, then look-alikes.
	case 0x0386: return 0x0391;
	case 0x0388: return 0x0395;
	case 0x0389: return 0x0397;
	case 0x038A: return 0x0399;
	case 0x038C: return 0x039F;
	case 0x038E: return 0x03A5;
	case 0x038F: return 0x03A9;
	case 0x0390: return 0x03CA;
	case 0x03B0: return 0x03CB;
	case 0x03AC: return 0x03B1;
	case 0x03AD: return 0x03B5;
	case 0x03AE: return 0x03B7;
	case 0x03AF: return 0x03B9;
	case 0x03C2: return 0x03C3;
	case 0x03CC: return 0x03BF;
	case 0x03CD: return 0x03C5;
	case 0x03CE: return 0x03C9;
	case 0x03AA: return 0x00CF;
	case 0x03AB: return 0x0178;
	case 0x0393: return 0x0413;
	case 0x03A0: return 0x041F;
	case 0x03A6: return 0x0424;
	case 0x0391: return 'A';
	case 0x0392: return 'B';
	case 0x0395: return 'E';
	case 0x0396: return 'Z';
	case 0x0397: return 'H';
	case 0x0399: return 'I';
	case 0x039A: return 'K';
	case 0x039C: return 'M';
	case 0x039D: return 'N';
	case 0x039F: return 'O';
	case 0x03A1: return 'P';
	case 0x03A4: return 'T';
	case 0x03A5: return 'Y';
	case 0x03A7: return 'X';
	case 0x03BF: return 'o';

	// Cyrillic look-alikes.
	case 0x0400: return 0x00C8;
	case 0x0401: return 0x00CB;
	case 0x0405: return 'S';
	case 0x0406: return 'I';
	case 0x0407: return 0x00CF;
	case 0x0408: return 'J';
	case 0x0410: return 'A';
	case 0x0412: return 'B';
	case 0x0415: return 'E';
	case 0x041A: return 'K';
	case 0x041C: return 'M';
	case 0x041D: return 'H';
	case 0x041E: return 'O';
	case 0x0420: return 'P';
	case 0x0421: return 'C';
	case 0x0422: return 'T';
	case 0x0425: return 'X';
	case 0x0430: return 'a';
	case 0x0435: return 'e';
	case 0x043E: return 'o';
	case 0x0440: return 'p';
	case 0x0441: return 'c';
	case 0x0445: return 'x';
	case 0x0450: return 0x00E8;
	case 0x0451: return 0x00EB;
	case 0x0455: return 's';
	case 0x0456: return 'i';
	case 0x0457: return 0x00EF;
	case 0x0458: return 'j';
	default: return codepoint;
	}
}

int stripaccent(int codepoint)
{
	if (codepoint < 138)
	{
		return codepoint;
	}
	if (codepoint <= 255)
	{
		switch (codepoint)
		{
		// Windows-1252 positions of these letters.
		case 138: return 'S';
		case 142: return 'Z';
		case 154: return 's';
		case 158: return 'z';
		case 159: return 'Y';
		case 171:
		case 187: return '"';
		case 255: return 'y';
		case 199: return 'C';
		case 231: return 'c';
		case 208: return 'D';
		case 240: return 'd';
		case 209: return 'N';
		case 241: return 'n';
		case 216: return 'O';
		case 248: return 'o';
		case 221: return 'Y';
		case 253: return 'y';
		case 222: return 'P';
		case 254: return 'p';
		default: break;
		}
		if (codepoint >= 192 && codepoint <= 197) return 'A';
		if (codepoint >= 224 && codepoint <= 229) return 'a';
		if (codepoint >= 200 && codepoint <= 203) return 'E';
		if (codepoint >= 232 && codepoint <= 235) return 'e';
		if (codepoint >= 204 && codepoint <= 207) return 'I';
		if (codepoint >= 236 && codepoint <= 239) return 'i';
		if (codepoint >= 210 && codepoint <= 214) return 'O';
		if (codepoint >= 242 && codepoint <= 246) return 'o';
		if (codepoint >= 217 && codepoint <= 220) return 'U';
		if (codepoint >= 249 && codepoint <= 252) return 'u';
		return getAlternative(codepoint);
	}
	if (codepoint <= 383)
	{
		// The double-acute letters keep their accent as the Latin-1 umlaut,
		// which the fonts have and which reads right in Hungarian.
		switch (codepoint)
		{
		case 0x0150: return 0x00D6;
		case 0x0151: return 0x00F6;
		case 0x0170: return 0x00DC;
		case 0x0171: return 0x00FC;
		default: break;
		}
		static const char LatinExtendedA[] =
			"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
		static_assert(sizeof(LatinExtendedA) == 129, "one letter for each of U+0100-U+017F");
		return LatinExtendedA[codepoint - 256];
	}
	if (codepoint >= 508 && codepoint <= 535)
	{
		static const uint16_t LatinExtendedB[28] = {
			0xC6, 0xE6, 0xD8, 0xF8, 0xC4, 0xE4, 0xC2, 0xE2, 0xCB, 0xEB, 0xCA, 0xEA, 0xCF, 0xEF,
			0xCE, 0xEE, 0xD6, 0xF6, 0xD4, 0xF4, 'R', 'r', 'R', 'r', 0xDC, 0xFC, 0xDB, 0xFB,
		};
		return LatinExtendedB[codepoint - 508];
	}
	return getAlternative(codepoint);
}
