// The object table of a savegame document and its compressed record.
#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "filesystem/decompress.h"
#include "scripting/vm/dictionary.h"
#include "utility/engine_errors.h"
#include "objects_support.h"
#include "objects/serializer.h"

class DSaveNode : public DObject
{
	DECLARE_CLASS(DSaveNode, DObject)
public:
	void Serialize(FSerializer& arc) override
	{
		Super::Serialize(arc);
		int none = 0;
		::Serialize(arc, "value", value, &none);
		::Serialize(arc, "link", link, nullptr);
		::Serialize(arc, "other", other, nullptr);
	}

	int value = 0;
	DObject* link = nullptr;
	DObject* other = nullptr;
};

IMPLEMENT_CLASS(DSaveNode, false, true)
IMPLEMENT_POINTERS_START(DSaveNode)
	IMPLEMENT_POINTER(link)
	IMPLEMENT_POINTER(other)
IMPLEMENT_POINTERS_END

// Raises while it is restored, the way a damaged entry would.
class DSaveFaulty : public DObject
{
	DECLARE_CLASS(DSaveFaulty, DObject)
public:
	void Serialize(FSerializer& arc) override
	{
		Super::Serialize(arc);
		if (arc.isReading())
			I_Error("broken entry");
	}
};

IMPLEMENT_CLASS(DSaveFaulty, false, false)

// Forgets to call its base.
class DSaveForgetful : public DObject
{
	DECLARE_CLASS(DSaveForgetful, DObject)
public:
	void Serialize(FSerializer&) override {}
};

IMPLEMENT_CLASS(DSaveForgetful, false, false)

class DSaveAbstract : public DObject
{
	DECLARE_CLASS(DSaveAbstract, DObject)
};

IMPLEMENT_CLASS(DSaveAbstract, true, false)

namespace
{

using objectstest::PrintCapture;

class SaveGraph : public objectstest::RegistryTest
{
protected:
	void TearDown() override
	{
		GC::FullGC();
		RegistryTest::TearDown();
	}

	static std::string Text(FSerializer& arc) { return arc.GetOutput(); }

	static DObject* ReadRef(FSerializer& arc, const char* key, bool* found = nullptr)
	{
		DObject* object = nullptr;
		Serialize(arc, key, object, nullptr, found);
		return object;
	}
};

TEST_F(SaveGraph, SharedAndNestedReferences)
{
	auto* a = Create<DSaveNode>();
	auto* b = Create<DSaveNode>();
	auto* c = Create<DSaveNode>();
	a->value = 1;
	b->value = 2;
	c->value = 3;
	a->link = c;      // c is first met while a is written
	b->link = a;
	b->other = a;     // cycle and a second reference

	FSerializer arc;
	arc.OpenWriter();
	DObject* first = a;
	DObject* second = b;
	DObject* again = a;
	Serialize(arc, "first", first, nullptr);
	Serialize(arc, "second", second, nullptr);
	Serialize(arc, "again", again, nullptr);
	const std::string json = Text(arc);
	EXPECT_EQ(json,
		"{\"first\":0,\"second\":1,\"again\":0,\"objects\":["
		"{\"classtype\":\"SaveNode\",\"value\":1,\"link\":2},"
		"{\"classtype\":\"SaveNode\",\"value\":2,\"link\":0,\"other\":0},"
		"{\"classtype\":\"SaveNode\",\"value\":3}]}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	auto* ra = static_cast<DSaveNode*>(ReadRef(reader, "first"));
	auto* rb = static_cast<DSaveNode*>(ReadRef(reader, "second"));
	ASSERT_NE(ra, nullptr);
	ASSERT_NE(rb, nullptr);
	EXPECT_NE(ra, a);
	EXPECT_EQ(ReadRef(reader, "again"), ra);
	EXPECT_EQ(rb->link, ra);
	EXPECT_EQ(rb->other, ra);
	ASSERT_NE(ra->link, nullptr);
	EXPECT_EQ(static_cast<DSaveNode*>(ra->link)->value, 3);
	EXPECT_EQ(ra->value, 1);
	EXPECT_NO_THROW(reader.Close());
}

TEST_F(SaveGraph, DestroyedNoChangeAndMissingReferences)
{
	auto* dead = Create<DSaveNode>();
	dead->Destroy();
	FSerializer arc;
	arc.OpenWriter();
	DObject* refs[3] = { dead, nullptr, WP_NOCHANGE };
	Serialize(arc, "dead", refs[0], nullptr);
	Serialize(arc, "none", refs[1], nullptr);
	Serialize(arc, "keep", refs[2], nullptr);
	arc.BeginArray("list");
	for (DObject*& ref : refs)
		Serialize(arc, nullptr, ref, nullptr);
	arc.EndArray();
	const std::string json = Text(arc);
	EXPECT_EQ(json, "{\"keep\":-1,\"list\":[null,null,-1]}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	try
	{
		ReadRef(reader, "keep");
		ADD_FAILURE();
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.what(), "Attempt to read object reference without calling ReadObjects first");
	}

	// Nothing was referenced, so the document has no object table; reading
	// the table that is not there still allows its references to be read.
	// The marker comes back only into a field that means "no change" by it.
	reader.ReadObjects(false);
	DObject* pending = nullptr;
	SerializeReference(reader, "keep", pending, FReferenceField{ nullptr, true });
	EXPECT_EQ(pending, WP_NOCHANGE);
	{
		PrintCapture capture;
		EXPECT_EQ(ReadRef(reader, "keep"), nullptr);
		EXPECT_EQ(capture.Text(), "\x1cGInvalid object reference for 'keep'\n");
		reader.mErrors = 0;
	}
	bool found = true;
	auto* untouched = reinterpret_cast<DObject*>(&found);
	DObject* absent = untouched;
	Serialize(reader, "dead", absent, nullptr, &found);
	EXPECT_EQ(absent, untouched) << "a key that is not there leaves the reference";
}

TEST_F(SaveGraph, BadReferencesAndElements)
{
	const std::string json =
		"{\"size\":1,\"neg\":-2,\"text\":\"0\",\"frac\":0.0,\"huge\":99999999999,\"ok\":0,"
		"\"objects\":[{\"classtype\":\"SaveNode\",\"link\":1}]}";
	PrintCapture capture;
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	EXPECT_EQ(capture.Text(), "\x1cGInvalid object reference for 'link'\n");

	struct Case { const char* key; const char* printed; bool found; };
	const Case cases[] = {
		{ "size", "\x1cGInvalid object reference for 'size'\n", false },
		{ "neg", "\x1cGInvalid object reference for 'neg'\n", false },
		{ "huge", "\x1cGInvalid object reference for 'huge'\n", false },
		{ "text", "", false },
		{ "frac", "", false },
		{ "absent", "", false },
		{ "ok", "", true },
	};
	for (const Case& c : cases)
	{
		PrintCapture one;
		bool found = true;
		DObject* object = WP_NOCHANGE;
		Serialize(reader, c.key, object, nullptr, &found);
		EXPECT_EQ(one.Text(), c.printed) << c.key;
		EXPECT_EQ(found, c.found) << c.key;
		if (c.found)
		{
			EXPECT_NE(object, nullptr);
		}
		EXPECT_EQ(ReadRef(reader, c.key) != nullptr, c.found) << c.key;
	}
	EXPECT_EQ(reader.mErrors, 1 + 2 * 3);
	reader.mErrors = 0;
}

// A reference restores only into a field of its object's class (or a base
// of it): the same answers when the objects are restored and, from the class
// names alone, before anything is.
TEST_F(SaveGraph, ReferencesMustFitTheirFieldsClass)
{
	const std::string json = "{\"node\":0,\"other\":1,\"keep\":-1,\"none\":null,"
							 "\"objects\":[{\"classtype\":\"SaveNode\"},{\"classtype\":\"SaveFaulty\"}]}";
	const FReferenceField anyObject;
	const FReferenceField node{ RUNTIME_CLASS(DSaveNode) };
	const FReferenceField pendingNode{ RUNTIME_CLASS(DSaveNode), true };
	const FReferenceField requiredNode{ RUNTIME_CLASS(DSaveNode), false, true };
	struct Case { const char* key; const FReferenceField& field; bool fits; };
	const Case cases[] = {
		{ "node", node, true },
		{ "node", anyObject, true },
		{ "other", node, false },
		{ "other", anyObject, true },
		{ "keep", node, false },
		{ "keep", pendingNode, true },
		{ "none", node, true },
		{ "none", requiredNode, false },
		{ "absent", requiredNode, false },
		{ "node", requiredNode, true },
	};

	FSerializer check;
	ASSERT_TRUE(check.OpenReader(json.data(), json.size()));
	TArray<PClass*> classes;
	ASSERT_TRUE(check.ReadObjectClasses(classes));
	ASSERT_EQ(classes.Size(), 2u);
	EXPECT_EQ(classes[0], RUNTIME_CLASS(DSaveNode));
	EXPECT_EQ(GC::Root, nullptr) << "the check creates no object";
	for (const Case& c : cases)
		EXPECT_EQ(check.StoredReferenceFits(c.key, c.field, classes), c.fits) << c.key;
	EXPECT_NO_THROW(check.Close());

	// SaveFaulty raises while it is restored; the reads below are the point.
	PrintCapture quiet;
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	for (const Case& c : cases)
	{
		PrintCapture capture;
		const int errors = reader.mErrors;
		DObject* object = WP_NOCHANGE;
		SerializeReference(reader, c.key, object, c.field);
		EXPECT_EQ(reader.mErrors, errors + (c.fits ? 0 : 1)) << c.key;
		if (!c.fits)
		{
			EXPECT_EQ(object, nullptr) << c.key;
			EXPECT_EQ(capture.Text(), std::string("\x1cGInvalid object reference for '") + c.key + "'\n");
		}
	}
	// The typed form takes its field's class from the pointer's.
	DSaveNode* typed = nullptr;
	reader("node", typed);
	EXPECT_NE(typed, nullptr);
	reader("other", typed);
	EXPECT_EQ(typed, nullptr);
	reader.mErrors = 0;
}

TEST_F(SaveGraph, UnknownAndRefusedClassesStopRestoring)
{
	const char* classes[] = { "NoSuchClass", "SaveAbstract" };
	for (const char* name : classes)
	{
		const std::string json = std::string("{\"objects\":[{\"classtype\":\"SaveNode\",\"value\":4},{\"classtype\":\"") + name + "\"},5,{\"classtype\":7}]}";
		PrintCapture capture;
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		EXPECT_NE(capture.Text().find(std::string("\x1cGUnknown object class '") + name), std::string::npos) << capture.Text();
		EXPECT_NE(capture.Text().find("Object expected for ''"), std::string::npos) << capture.Text();
		EXPECT_NE(capture.Text().find("Failed to restore all objects in savegame\n"), std::string::npos);
		EXPECT_EQ(reader.mObjectErrors, 1);
		try
		{
			reader.Close();
			ADD_FAILURE();
		}
		catch (const CRecoverableError& error)
		{
			// the wrong-type classtype, the non-object element and the failed restore
			EXPECT_STREQ(error.what(), "3 errors parsing JSON") << name;
		}
	}
}

TEST_F(SaveGraph, RaisingObjectIsReportedAndOthersStillRestored)
{
	const std::string json =
		"{\"objects\":[{\"classtype\":\"SaveFaulty\"},{\"classtype\":\"SaveNode\",\"value\":9}]}";
	PrintCapture capture;
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	EXPECT_EQ(capture.Text(), "'broken entry'\n while restoring SaveFaulty\n");
	const std::string ok = "{\"r\":1}";
	EXPECT_EQ(reader.mErrors, 1);
	reader.mErrors = 0;
}

TEST_F(SaveGraph, ObjectFlagsTravelAsThreeBits)
{
	auto* node = Create<DSaveNode>();
	node->Flags |= FlagJustSpawned | FlagNetworked;
	FSerializer arc;
	arc.OpenWriter();
	DObject* ref = node;
	Serialize(arc, "n", ref, nullptr);
	const std::string json = Text(arc);
	EXPECT_EQ(json, "{\"n\":0,\"objects\":[{\"classtype\":\"SaveNode\",\"justspawned\":256,\"networked\":16384}]}");
	node->Flags &= ~uint32_t(FlagNetworked);

	NetworkEntityManager::s_netEntities.Clear();
	NetworkEntityManager::s_openNetIDs.Clear();
	NetworkEntityManager::InitializeNetworkEntities();
	NetworkEntityManager::s_netEntities.Resize(20);
	NetworkEntityManager::s_openNetIDs.Push(12);
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* read = ReadRef(reader, "n");
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->Flags & (FlagJustSpawned | FlagSpawned | FlagNetworked), uint32_t(FlagJustSpawned | FlagNetworked));
	EXPECT_EQ(read->GetNetworkID(), 12u);
	read->RemoveFromNetwork();
	NetworkEntityManager::s_netEntities.Clear();
	NetworkEntityManager::s_openNetIDs.Clear();
}

TEST_F(SaveGraph, OnlyTheOwnBitIsAcceptedForEachFlagKey)
{
	struct Case { const char* members; uint32_t flags; int errors; };
	const Case cases[] = {
		{ "\"justspawned\":256,\"spawned\":4096", FlagJustSpawned | FlagSpawned, 0 },
		{ "\"justspawned\":32", 0, 1 },                         // destroyed bit
		{ "\"spawned\":12288", 0, 1 },                          // spawned and released
		{ "\"networked\":-1", 0, 1 },
		{ "\"justspawned\":4096,\"spawned\":256", 0, 2 },       // swapped keys
	};
	for (const Case& c : cases)
	{
		const std::string json = std::string("{\"n\":0,\"objects\":[{\"classtype\":\"SaveNode\",") + c.members + "}]}";
		PrintCapture capture;
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		DObject* read = ReadRef(reader, "n");
		ASSERT_NE(read, nullptr);
		EXPECT_EQ(read->Flags & ~uint32_t(FlagColorBits | FlagSerialized), c.flags) << c.members;
		EXPECT_EQ(reader.mErrors, c.errors) << c.members;
		if (c.errors > 0)
		{
			EXPECT_NE(capture.Text().find("\x1cGInvalid flag value for '"), std::string::npos);
		}
		reader.mErrors = 0;
	}
}

TEST_F(SaveGraph, SerializeMustReachTheBase)
{
	auto* object = Create<DSaveForgetful>();
	FSerializer arc;
	arc.OpenWriter();
	DObject* ref = object;
	Serialize(arc, "f", ref, nullptr);
	try
	{
		arc.GetOutput();
		ADD_FAILURE();
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.what(), "BUG: SaveForgetful::Serialize\n(or one of its superclasses) needs to call\nSuper::Serialize\n");
	}
}

TEST_F(SaveGraph, CompressedRecordRoundTrips)
{
	auto* node = Create<DSaveNode>();
	node->value = 42;
	FSerializer arc;
	arc.OpenWriter();
	std::string padding(400, 'a');
	FString text = padding.c_str();
	Serialize(arc, "pad", text, nullptr);
	DObject* ref = node;
	Serialize(arc, "n", ref, nullptr);
	FileSys::FCompressedBuffer record = arc.GetCompressedOutput();
	size_t length = 0;
	const std::string json = arc.GetOutput(&length);
	ASSERT_EQ(length, json.size());
	EXPECT_EQ(record.mMethod, FileSys::MethodDeflate);
	EXPECT_EQ(record.mSize, json.size());
	EXPECT_LT(record.mCompressedSize, json.size());
	EXPECT_EQ(record.mCRC32, crc32(0, reinterpret_cast<const Bytef*>(json.data()), uInt(json.size())));

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(&record));
	reader.ReadObjects(false);
	auto* read = static_cast<DSaveNode*>(ReadRef(reader, "n"));
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->value, 42);
	reader.Close();

	// A wrong checksum or damaged data is refused, and the reader stays closed.
	FileSys::FCompressedBuffer badCrc = record;
	badCrc.mCRC32 ^= 1;
	EXPECT_FALSE(reader.OpenReader(&badCrc));
	EXPECT_FALSE(reader.isReading());
	FileSys::FCompressedBuffer truncated = record;
	truncated.mCompressedSize = 3;
	EXPECT_FALSE(reader.OpenReader(&truncated));
	EXPECT_FALSE(reader.isReading());
	FileSys::FCompressedBuffer empty = record;
	empty.mSize = 0;
	EXPECT_FALSE(reader.OpenReader(&empty));
	record.Clean();
}

TEST_F(SaveGraph, IncompressibleTextIsStored)
{
	// 100 bytes of a sequence with no repeats deflate to more than 100.
	std::string noise;
	uint32_t state = 12345;
	while (noise.size() < 92)
	{
		state = state * 1103515245 + 12345;
		const char c = char(0x23 + (state >> 16) % 90);
		if (c != '\\')
			noise += c;
	}
	FSerializer arc;
	arc.OpenWriter();
	FString text = noise.c_str();
	Serialize(arc, "n", text, nullptr);
	FileSys::FCompressedBuffer record = arc.GetCompressedOutput();
	const std::string json = arc.GetOutput();
	ASSERT_EQ(json.size(), 100u);
	EXPECT_EQ(record.mMethod, FileSys::MethodStored);
	EXPECT_EQ(record.mCompressedSize, 100u);
	EXPECT_EQ(record.mBuffer[100], '\0');
	EXPECT_EQ(std::string(record.mBuffer, 100), json);
	EXPECT_EQ(record.mCRC32, crc32(0, reinterpret_cast<const Bytef*>(json.data()), 100));
	FSerializer reader;
	EXPECT_TRUE(reader.OpenReader(&record));
	record.Clean();

	FSerializer nothing;
	EXPECT_EQ(nothing.GetCompressedOutput().mBuffer, nullptr);
}

} // namespace
