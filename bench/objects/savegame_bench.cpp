// A level snapshot of 10 000 objects: writing the document and packing it
// at deflate level 8, then unpacking, parsing and restoring every object.
// Targets: write + deflate within 400 ms, parse + restore within 250 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "filesystem/decompress.h"
#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"

class DBenchSaved : public DObject
{
	DECLARE_CLASS(DBenchSaved, DObject)
public:
	void Serialize(FSerializer& arc) override
	{
		Super::Serialize(arc);
		arc("name", name)("health", health)("flags", flags)("tid", tid)
			("x", x)("y", y)("z", z)("angle", angle)
			("history", history)("target", target)("owner", owner);
	}

	FString name;
	int health = 0;
	unsigned flags = 0;
	int tid = 0;
	double x = 0, y = 0, z = 0, angle = 0;
	TArray<double> history;
	DObject* target = nullptr;
	DObject* owner = nullptr;
};

IMPLEMENT_CLASS(DBenchSaved, false, true)
IMPLEMENT_POINTERS_START(DBenchSaved)
	IMPLEMENT_POINTER(target)
	IMPLEMENT_POINTER(owner)
IMPLEMENT_POINTERS_END

namespace
{

constexpr int ObjectCount = 10000;
constexpr int HistoryLength = 32;

std::vector<DObject*> Snapshot;

void MarkSnapshot()
{
	for (DObject*& object : Snapshot)
		GC::Mark(&object);
}

void BuildSnapshot()
{
	if (!Snapshot.empty())
		return;
	NetworkEntityManager::NetIDStart = 9;
	PClass::StaticInit();
	GC::AddMarkerFunc(MarkSnapshot);
	std::vector<DBenchSaved*> objects(ObjectCount);
	for (int i = 0; i < ObjectCount; i++)
		objects[i] = Create<DBenchSaved>();
	for (int i = 0; i < ObjectCount; i++)
	{
		DBenchSaved* object = objects[i];
		object->name.Format("BenchActor%05d", i);
		object->health = 100 - i % 100;
		object->flags = 0x10001u * unsigned(i);
		object->tid = i % 37;
		object->x = i * 12.375;
		object->y = -i * 3.1415926;
		object->z = i % 64;
		object->angle = (i * 7919 % 360) * 0.0174532925199;
		for (int h = 0; h < HistoryLength; h++)
			object->history.Push((i + h) * 0.123456789);
		object->target = objects[(i * 31 + 7) % ObjectCount];
		object->owner = i % 3 == 0 ? objects[i / 2] : nullptr;
		Snapshot.push_back(object);
	}
}

void WriteSnapshot(FSerializer& arc)
{
	arc.OpenWriter();
	if (arc.BeginArray("snapshot"))
	{
		for (DObject* object : Snapshot)
			Serialize(arc, nullptr, object, nullptr);
		arc.EndArray();
	}
}

// The snapshot written and packed once, for the readers.
FileSys::FCompressedBuffer PackedSnapshot()
{
	BuildSnapshot();
	FSerializer arc;
	WriteSnapshot(arc);
	FileSys::FCompressedBuffer record = arc.GetCompressedOutput();
	arc.Close();
	return record;
}

bool OpenSnapshot(FSerializer& reader, FileSys::FCompressedBuffer& record, benchmark::State& state)
{
	if (reader.OpenReader(&record))
		return true;
	state.SkipWithError("the snapshot does not open");
	return false;
}

void BM_WriteAndDeflate(benchmark::State& state)
{
	BuildSnapshot();
	size_t textSize = 0;
	size_t packedSize = 0;
	for (auto _ : state)
	{
		FSerializer arc;
		WriteSnapshot(arc);
		FileSys::FCompressedBuffer record = arc.GetCompressedOutput();
		textSize = size_t(record.mSize);
		packedSize = size_t(record.mCompressedSize);
		benchmark::DoNotOptimize(record.mBuffer);
		record.Clean();
		arc.Close();
	}
	state.counters["json_bytes"] = double(textSize);
	state.counters["deflated_bytes"] = double(packedSize);
}
BENCHMARK(BM_WriteAndDeflate)->Unit(benchmark::kMillisecond)->Iterations(10);

// The serializer's text alone, without the deflate, and the JSON library's
// own writer putting out the same document from its parsed tree with the
// serializer's flags: the rate of the first is measured against the second.
void BM_WriteText(benchmark::State& state)
{
	BuildSnapshot();
	size_t length = 0;
	for (auto _ : state)
	{
		FSerializer arc;
		WriteSnapshot(arc);
		benchmark::DoNotOptimize(arc.GetOutput(&length));
		arc.Close();
	}
	state.counters["json_bytes"] = double(length);
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JsonWrite(benchmark::State& state)
{
	BuildSnapshot();
	rapidjson::Document document;
	{
		FSerializer arc;
		WriteSnapshot(arc);
		size_t length = 0;
		const char* text = arc.GetOutput(&length);
		document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(text, length);
		arc.Close();
	}
	if (document.HasParseError())
	{
		state.SkipWithError("the snapshot does not parse");
		return;
	}
	size_t length = 0;
	for (auto _ : state)
	{
		rapidjson::StringBuffer buffer(nullptr, 256);
		rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
			rapidjson::kWriteNanAndInfFlag>
			writer(buffer);
		document.Accept(writer);
		length = buffer.GetSize();
		benchmark::DoNotOptimize(buffer.GetString());
	}
	state.counters["json_bytes"] = double(length);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond)->Iterations(10);

// Restores the snapshot's objects from an opened reader and closes it;
// whether the last object came back whole.
bool RestoreSnapshot(FSerializer& reader)
{
	reader.ReadObjects(false);
	std::vector<DObject*> restored(Snapshot.size());
	if (reader.BeginArray("snapshot"))
	{
		for (DObject*& object : restored)
			Serialize(reader, nullptr, object, nullptr);
		reader.EndArray();
	}
	benchmark::DoNotOptimize(restored.data());
	reader.Close();
	auto* last = static_cast<DBenchSaved*>(restored.back());
	return last != nullptr && last->history.Size() == HistoryLength && last->target != nullptr;
}

void BM_ParseAndRestore(benchmark::State& state)
{
	FileSys::FCompressedBuffer record = PackedSnapshot();
	for (auto _ : state)
	{
		FSerializer reader;
		if (!OpenSnapshot(reader, record, state))
			break;
		if (!RestoreSnapshot(reader))
		{
			state.SkipWithError("the snapshot was not restored");
			break;
		}
		state.PauseTiming();
		GC::FullGC();
		state.ResumeTiming();
	}
	record.Clean();
}
BENCHMARK(BM_ParseAndRestore)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every member and element of a parsed value, the least a reader of the
// document must touch.
size_t Walk(const rapidjson::Value& value)
{
	if (value.IsObject())
	{
		size_t sum = value.MemberCount();
		for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
			sum += it->name.GetStringLength() + Walk(it->value);
		return sum;
	}
	if (value.IsArray())
	{
		size_t sum = value.Size();
		for (const rapidjson::Value& element : value.GetArray())
			sum += Walk(element);
		return sum;
	}
	if (value.IsString())
		return value.GetStringLength();
	if (value.IsDouble())
		return size_t(value.GetDouble() != 0);
	if (value.IsInt64())
		return size_t(value.GetInt64() & 1);
	return 1;
}

// The JSON library's own rate on the same record: unpacked, parsed with the
// serializer's flags and walked once. The restore above is measured against it.
void BM_JsonParseAndWalk(benchmark::State& state)
{
	FileSys::FCompressedBuffer record = PackedSnapshot();
	for (auto _ : state)
	{
		std::unique_ptr<char[]> text(new char[size_t(record.mSize)]);
		if (!record.Decompress(text.get()))
		{
			state.SkipWithError("the snapshot does not unpack");
			break;
		}
		rapidjson::Document document;
		rapidjson::MemoryStream memory(text.get(), size_t(record.mSize));
		rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
		document.ParseStream<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag, rapidjson::UTF8<>>(input);
		if (document.HasParseError())
		{
			state.SkipWithError("the snapshot does not parse");
			break;
		}
		benchmark::DoNotOptimize(Walk(document));
	}
	record.Clean();
}
BENCHMARK(BM_JsonParseAndWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same pair on the unpacked text, without the inflate that both share:
// the engine's reading path against the library's plain parse. The reader
// takes a fresh copy of the text each time, as a loaded savegame hands it
// the block it unpacked into; making the copy is not timed.
std::vector<char> SnapshotText()
{
	FileSys::FCompressedBuffer record = PackedSnapshot();
	std::vector<char> text(size_t(record.mSize));
	const bool unpacked = record.Decompress(text.data());
	record.Clean();
	if (!unpacked)
		text.clear();
	return text;
}

// Opens a fresh copy of the text, restores the objects and collects them;
// false when the snapshot did not come back whole.
bool RestoreText(const std::vector<char>& text, benchmark::State* timed)
{
	if (timed != nullptr)
		timed->PauseTiming();
	char* copy = static_cast<char*>(malloc(text.size() + 1));
	memcpy(copy, text.data(), text.size());
	copy[text.size()] = 0;
	FileSys::FileData block(copy, text.size() + 1, true);
	if (timed != nullptr)
		timed->ResumeTiming();
	FSerializer reader;
	if (!reader.OpenReader(std::move(block)))
		return false;
	const bool whole = RestoreSnapshot(reader);
	if (timed != nullptr)
		timed->PauseTiming();
	GC::FullGC();
	if (timed != nullptr)
		timed->ResumeTiming();
	return whole;
}

bool ParseAndWalkText(const std::vector<char>& text)
{
	rapidjson::Document document;
	rapidjson::MemoryStream memory(text.data(), text.size());
	rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
	document.ParseStream<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag, rapidjson::UTF8<>>(input);
	if (document.HasParseError())
		return false;
	benchmark::DoNotOptimize(Walk(document));
	return true;
}

// Each of the pair runs once untimed first: the first run of a program
// takes its memory fresh from the system, which the second of the pair
// would not pay for.
void BM_ParseAndRestoreText(benchmark::State& state)
{
	const std::vector<char> text = SnapshotText();
	if (text.empty() || !RestoreText(text, nullptr))
	{
		state.SkipWithError("the snapshot does not restore");
		return;
	}
	for (auto _ : state)
	{
		if (!RestoreText(text, &state))
		{
			state.SkipWithError("the snapshot was not restored");
			break;
		}
	}
	state.counters["json_bytes"] = double(text.size());
}
BENCHMARK(BM_ParseAndRestoreText)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JsonParseAndWalkText(benchmark::State& state)
{
	const std::vector<char> text = SnapshotText();
	if (text.empty() || !ParseAndWalkText(text))
	{
		state.SkipWithError("the snapshot does not parse");
		return;
	}
	for (auto _ : state)
	{
		if (!ParseAndWalkText(text))
		{
			state.SkipWithError("the snapshot does not parse");
			break;
		}
	}
	state.counters["json_bytes"] = double(text.size());
}
BENCHMARK(BM_JsonParseAndWalkText)->Unit(benchmark::kMillisecond)->Iterations(10);

// The restore above in its two parts: opening the record (unpack, checksum,
// parse), and creating and filling the objects from the parsed document.
void BM_UnpackAndParse(benchmark::State& state)
{
	FileSys::FCompressedBuffer record = PackedSnapshot();
	for (auto _ : state)
	{
		FSerializer reader;
		if (!OpenSnapshot(reader, record, state))
			break;
		reader.Close();
	}
	record.Clean();
}
BENCHMARK(BM_UnpackAndParse)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RestoreObjects(benchmark::State& state)
{
	FileSys::FCompressedBuffer record = PackedSnapshot();
	for (auto _ : state)
	{
		state.PauseTiming();
		FSerializer reader;
		if (!OpenSnapshot(reader, record, state))
			break;
		state.ResumeTiming();
		reader.ReadObjects(false);
		state.PauseTiming();
		reader.Close();
		GC::FullGC();
		state.ResumeTiming();
	}
	record.Clean();
}
BENCHMARK(BM_RestoreObjects)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
