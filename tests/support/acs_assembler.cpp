#include "support/acs_assembler.h"

#include <cstring>
#include <stdexcept>

namespace testsupport
{

namespace
{

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; i++) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

void PadTo4(std::vector<uint8_t>& out)
{
	while (out.size() % 4 != 0) out.push_back(0);
}

void PutChunk(std::vector<uint8_t>& out, const char* id, uint32_t size, const std::vector<uint8_t>& data)
{
	out.insert(out.end(), id, id + 4);
	PutU32(out, size);
	out.insert(out.end(), data.begin(), data.end());
}

} // namespace

AcsAssembler::AcsAssembler(Header header) : header(header)
{
}

AcsAssembler& AcsAssembler::Op(int pcode)
{
	if (!Compact()) return Word(uint32_t(pcode));
	if (pcode < 240) return Byte(uint8_t(pcode));
	const int encoded = pcode + 61200;
	Byte(uint8_t(encoded >> 8));
	return Byte(uint8_t(encoded & 255));
}

AcsAssembler& AcsAssembler::Word(uint32_t value)
{
	PutU32(code, value);
	return *this;
}

AcsAssembler& AcsAssembler::VarWidth(uint32_t value)
{
	return Compact() ? Byte(uint8_t(value)) : Word(value);
}

AcsAssembler& AcsAssembler::Byte(uint8_t value)
{
	code.push_back(value);
	return *this;
}

AcsAssembler& AcsAssembler::Half(int16_t value)
{
	if (!Compact()) return Word(uint32_t(int32_t(value)));
	PutU16(code, uint16_t(value));
	return *this;
}

AcsAssembler& AcsAssembler::Bytes(const std::vector<uint8_t>& bytes)
{
	code.insert(code.end(), bytes.begin(), bytes.end());
	return *this;
}

AcsAssembler::Label AcsAssembler::NewLabel()
{
	labels.push_back(-1);
	return Label{ int(labels.size() - 1) };
}

AcsAssembler& AcsAssembler::Bind(Label label)
{
	labels.at(size_t(label.id)) = Here();
	return *this;
}

AcsAssembler& AcsAssembler::WordLabel(Label label)
{
	fixups.push_back({ code.size(), label.id });
	return Word(0);
}

AcsAssembler& AcsAssembler::Align4()
{
	while (Here() % 4 != 0) code.push_back(0);
	return *this;
}

AcsAssembler& AcsAssembler::CaseTable(const std::vector<std::pair<int32_t, Label>>& cases)
{
	Align4();
	Word(uint32_t(cases.size()));
	for (const auto& [value, target] : cases)
	{
		Word(uint32_t(value));
		WordLabel(target);
	}
	return *this;
}

void AcsAssembler::Script(int number, int type, int argCount, Label start, uint16_t flags)
{
	scripts.push_back({ number, type, argCount, start.id, 0, flags });
}

void AcsAssembler::ScriptAt(int number, int type, int argCount, uint32_t address)
{
	scripts.push_back({ number, type, argCount, -1, address, 0 });
}

int AcsAssembler::Function(int argCount, int localCount, bool hasReturn, Label start, int importNum)
{
	functions.push_back({ argCount, localCount, hasReturn, importNum, start.id, 0 });
	return int(functions.size() - 1);
}

int AcsAssembler::FunctionAt(int argCount, int localCount, bool hasReturn, uint32_t address, int importNum)
{
	functions.push_back({ argCount, localCount, hasReturn, importNum, -1, address });
	return int(functions.size() - 1);
}

int AcsAssembler::String(const std::string& text)
{
	strings.push_back(text);
	return int(strings.size() - 1);
}

void AcsAssembler::Chunk(const char id[4], const std::vector<uint8_t>& data)
{
	chunks.push_back({ std::string(id, 4), uint32_t(data.size()), data });
}

void AcsAssembler::RawChunk(const char id[4], uint32_t declaredSize, const std::vector<uint8_t>& data)
{
	chunks.push_back({ std::string(id, 4), declaredSize, data });
}

uint32_t AcsAssembler::Resolve(int label, uint32_t address) const
{
	if (label < 0) return address;
	const int64_t bound = labels.at(size_t(label));
	if (bound < 0) throw std::logic_error("ACS assembler: label used but never bound");
	return uint32_t(bound);
}

std::vector<uint8_t> AcsAssembler::Words(const std::vector<uint32_t>& words)
{
	std::vector<uint8_t> out;
	for (uint32_t word : words) PutU32(out, word);
	return out;
}

std::vector<uint8_t> AcsAssembler::NameList(const std::vector<std::string>& names)
{
	std::vector<uint8_t> out;
	PutU32(out, uint32_t(names.size()));
	uint32_t offset = uint32_t(4 + 4 * names.size());
	for (const std::string& name : names)
	{
		PutU32(out, offset);
		offset += uint32_t(name.size() + 1);
	}
	for (const std::string& name : names)
	{
		out.insert(out.end(), name.begin(), name.end());
		out.push_back(0);
	}
	return out;
}

std::vector<uint8_t> AcsAssembler::StringList(const std::vector<std::string>& list, bool scrambled)
{
	std::vector<uint8_t> out;
	PutU32(out, 0);
	PutU32(out, uint32_t(list.size()));
	PutU32(out, 0);
	uint32_t offset = uint32_t(12 + 4 * list.size());
	std::vector<uint32_t> offsets;
	for (const std::string& text : list)
	{
		offsets.push_back(offset);
		PutU32(out, offset);
		offset += uint32_t(text.size() + 1);
	}
	for (size_t s = 0; s < list.size(); s++)
	{
		const std::string& text = list[s];
		for (size_t i = 0; i <= text.size(); i++)
		{
			uint8_t byte = i < text.size() ? uint8_t(text[i]) : 0;
			if (scrambled) byte ^= uint8_t(offsets[s] * 207 + uint32_t(i / 2));
			out.push_back(byte);
		}
	}
	return out;
}

std::vector<uint8_t> AcsAssembler::HalfPairs(const std::vector<std::pair<int16_t, uint16_t>>& entries)
{
	std::vector<uint8_t> out;
	for (const auto& [number, value] : entries)
	{
		PutU16(out, uint16_t(number));
		PutU16(out, value);
	}
	return out;
}

std::vector<uint8_t> AcsAssembler::Build() const
{
	std::vector<uint8_t> out = { 'A', 'C', 'S', 0, 0, 0, 0, 0 };
	if (header == Header::Enhanced) out[3] = 'E';
	if (header == Header::Compact) out[3] = 'e';
	out.insert(out.end(), code.begin(), code.end());
	for (const Fixup& fixup : fixups) SetU32(out, 8 + fixup.at, Resolve(fixup.label, 0));
	PadTo4(out);

	if (header == Header::Old)
	{
		const uint32_t dirofs = uint32_t(out.size());
		SetU32(out, 4, dirofs);
		PutU32(out, uint32_t(scripts.size()));
		for (const ScriptRecord& script : scripts)
		{
			PutU32(out, uint32_t(script.type * 1000 + script.number));
			PutU32(out, Resolve(script.label, script.address));
			PutU32(out, uint32_t(script.argCount));
		}
		PutU32(out, uint32_t(strings.size()));
		uint32_t offset = uint32_t(out.size() + 4 * strings.size());
		for (const std::string& text : strings)
		{
			PutU32(out, offset);
			offset += uint32_t(text.size() + 1);
		}
		for (const std::string& text : strings)
		{
			out.insert(out.end(), text.begin(), text.end());
			out.push_back(0);
		}
	}
	else
	{
		const bool oldHeader = header == Header::OldHeaderEnhanced || header == Header::OldHeaderCompact;
		const uint32_t chunkStart = uint32_t(out.size());
		if (!scripts.empty())
		{
			std::vector<uint8_t> sptr;
			for (const ScriptRecord& script : scripts)
			{
				PutU16(sptr, uint16_t(int16_t(script.number)));
				sptr.push_back(uint8_t(script.type));
				if (oldHeader)
				{
					sptr.push_back(uint8_t(script.argCount));
					PutU32(sptr, Resolve(script.label, script.address));
				}
				else
				{
					sptr.push_back(0);
					PutU32(sptr, Resolve(script.label, script.address));
					PutU32(sptr, uint32_t(script.argCount));
				}
			}
			PutChunk(out, "SPTR", uint32_t(sptr.size()), sptr);
			std::vector<std::pair<int16_t, uint16_t>> flags;
			for (const ScriptRecord& script : scripts)
			{
				if (script.flags != 0) flags.push_back({ int16_t(script.number), script.flags });
			}
			if (!flags.empty())
			{
				const std::vector<uint8_t> sflg = HalfPairs(flags);
				PutChunk(out, "SFLG", uint32_t(sflg.size()), sflg);
			}
		}
		if (!functions.empty())
		{
			std::vector<uint8_t> func;
			for (const FunctionRecord& function : functions)
			{
				func.push_back(uint8_t(function.argCount));
				func.push_back(uint8_t(function.localCount));
				func.push_back(function.hasReturn ? 1 : 0);
				func.push_back(uint8_t(function.importNum));
				PutU32(func, Resolve(function.label, function.address));
			}
			PutChunk(out, "FUNC", uint32_t(func.size()), func);
		}
		if (!strings.empty())
		{
			const std::vector<uint8_t> list = StringList(strings, scrambleStrings);
			PutChunk(out, scrambleStrings ? "STRE" : "STRL", uint32_t(list.size()), list);
		}
		for (const RawChunkRecord& chunk : chunks)
		{
			PutChunk(out, chunk.id.c_str(), chunk.size, chunk.data);
		}
		if (oldHeader)
		{
			PutU32(out, chunkStart);
			out.insert(out.end(), { 'A', 'C', 'S', uint8_t(header == Header::OldHeaderEnhanced ? 'E' : 'e') });
			SetU32(out, 4, uint32_t(out.size()));
			// An empty old directory, for readers of the old format.
			PutU32(out, 0);
			PutU32(out, 0);
		}
		else
		{
			SetU32(out, 4, chunkStart);
		}
	}
	out.insert(out.end(), tail.begin(), tail.end());
	// Shorter lumps are no modules at all.
	while (out.size() < 32) out.push_back(0);
	return out;
}

} // namespace testsupport
