// The vertex-animated formats (MD2, DMD, MD3, the _d.3d/_a.3d pair) and OBJ
// text: what each writes into its buffer, which frames it finds, and the
// draw calls it makes.

#include "render/scene/model_fixture.h"

#include <cmath>

#include "support/print_capture.h"

namespace
{

using namespace scenetest;
namespace models = testsupport::models;

TEST_F(ModelTest, MD2FramesBuffersAndDraws)
{
	models::FrameModel three;
	three.numFrames = 3;
	three.frameNames = {"stand", "run1", "run2"};
	three.triangles = {{0, 1, 2, 0, 1, 2}, {2, 1, 0, 2, 1, 0}};
	three.normal = 5; // (0, 0, 1) in the published table
	models::FrameModel one;
	models::FrameModel noCommands;
	noCommands.numGlCommands = 0;
	models::Bytes shortFile = models::MD2(one);
	shortFile.data.pop_back();
	Mount({{"m/three.md2", models::MD2(three).data}, {"m/one.md2", models::MD2(one).data},
		{"m/nocmd.md2", models::MD2(noCommands).data}, {"m/short.md2", shortFile.data}});
	PrintCapture printed;
	EXPECT_EQ(FindModel("m/", "nocmd.md2"), -1);
	EXPECT_EQ(FindModel("m/", "short.md2"), -1);
	EXPECT_EQ(printed.Take(),
		"LoadModel: Model 'm/' invalid NumGLCommands\n"
		"LoadModel: Model 'm/' file too short\n")
		<< "the messages name the folder";

	FModel* model = Model(FindModel("m/", "three.md2"));
	ASSERT_NE(model, nullptr) << "a file ending with its frames loads";
	EXPECT_EQ(model->FindFrame("RUN1"), 1);
	EXPECT_EQ(model->FindFrame("run3"), -1);
	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 0 0"});
	const std::vector<FModelVertex> vertices = Vertices();
	ASSERT_EQ(vertices.size(), 3 * 2 * 3u);
	// Frame 2, triangle 0, corner 1: vertex 1 at file (12, 1, 2), height is
	// the file's y.
	const FModelVertex& v = vertices[2 * 6 + 1];
	EXPECT_EQ(v.x, 12.0f);
	EXPECT_EQ(v.y, 2.0f);
	EXPECT_EQ(v.z, 1.0f);
	EXPECT_FLOAT_EQ(v.u, 16.0f / 64);
	EXPECT_FLOAT_EQ(v.v, 8.0f / 32);
	EXPECT_EQ(UnpackNormal(v.packedNormal), (std::array<int, 3>{0, 0, 511}));
	EXPECT_EQ(v.lindex, -1.0f);

	model->RenderFrame(&renderer, AnySkin(), 2, 1, 0.25, FTranslationID::fromInt(7), nullptr, -1);
	EXPECT_EQ(renderer.Take(), (Calls{"SetInterpolation 0.25", "SetMaterial 0 7", "SetupFrame 12 6 6 -1",
								   "DrawArrays 0 6", "SetInterpolation 0"}));
	for (int frame : {3, -1})
	{
		model->RenderFrame(&renderer, AnySkin(), frame, 0, 0, FTranslationID(), nullptr, -1);
		model->RenderFrame(&renderer, AnySkin(), 0, frame, 0, FTranslationID(), nullptr, -1);
	}
	model->RenderFrame(&renderer, nullptr, 0, 0, 0, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), Calls{}) << "no such frame, and no skin of its own";

	Model(FindModel("m/", "one.md2"))->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 0 1"}) << "one frame: a single-frame buffer";
}

TEST_F(ModelTest, MD2NormalTableIsThePublishedOne)
{
	// Spot checks against the published order, and every entry unit length.
	EXPECT_FLOAT_EQ(MD2Normals[0][0], -0.525731f);
	EXPECT_FLOAT_EQ(MD2Normals[0][2], 0.850651f);
	EXPECT_FLOAT_EQ(MD2Normals[32][1], 1.0f);
	EXPECT_FLOAT_EQ(MD2Normals[52][0], 1.0f);
	EXPECT_FLOAT_EQ(MD2Normals[84][2], -1.0f);
	EXPECT_FLOAT_EQ(MD2Normals[161][0], -0.688191f);
	for (const auto& normal : MD2Normals)
	{
		EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0f, 1e-5f);
	}
}

TEST_F(ModelTest, DMDDrawsItsFirstLevelWithDecodedNormals)
{
	models::FrameModel frames;
	frames.numFrames = 2;
	frames.extraLevels = {5};
	// Latitude 127 (straight up) and any longitude.
	frames.normal = 127 << 9 | 100;
	frames.skins = {"skin.png"};
	Mount({{"d/m.dmd", models::DMD(frames).data}, {"d/skin.png", TinyPicture()}});
	FModel* model = Model(FindModel("d/", "m.dmd"));
	ASSERT_NE(model, nullptr);
	model->BuildVertexBuffer(&renderer);
	renderer.Take();
	const std::vector<FModelVertex> vertices = Vertices();
	ASSERT_EQ(vertices.size(), 2 * 3u) << "the second level's five triangles are not built";
	EXPECT_EQ(UnpackNormal(vertices[0].packedNormal)[1], 511);
	EXPECT_EQ(vertices[4].x, 11.0f) << "frame 1 starts at vertex 3";

	model->RenderFrame(&renderer, nullptr, 1, 0, 0.5, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(),
		(Calls{"SetInterpolation 0.5", "SetMaterial 0 0", "SetupFrame 3 0 3 -1", "DrawArrays 0 3", "SetInterpolation 0"}))
		<< "the model's own skin";
	std::vector<uint8_t> hits(size_t(TexMan.NumTextures()), 0);
	model->AddSkins(hits.data(), nullptr);
	EXPECT_EQ(hits[size_t(LoadSkin("d/", "skin.png").GetIndex())], 2);
}

TEST_F(ModelTest, MD3SurfacesSkinsAndFrames)
{
	const std::vector<models::MD3SurfaceLayout> surfaces = {
		{{"models\\skin\\a.png", "models\\skin\\b.png"}, 3, {{0, 1, 2}}},
		{{"inner.png"}, 4, {{0, 1, 2}, {1, 2, 3}}}};
	Mount({{"models/skin/a.png", TinyPicture()}, {"models/skin/b.png", TinyPicture()},
		{"models/thing/inner.png", TinyPicture()},
		{"models/thing/m.md3", models::MD3(surfaces, {"idle", "fifteen_letters", "sixteen_letters_"}).data},
		{"models/thing/one.md3", models::MD3({surfaces[0]}, {"idle"}).data}});
	FModel* model = Model(FindModel("models/thing/", "m.md3"));
	ASSERT_NE(model, nullptr);
	EXPECT_TRUE(model->multiSurface);
	EXPECT_FALSE(Model(FindModel("models/thing/", "one.md3"))->multiSurface);
	EXPECT_EQ(model->FindFrame("sixteen_letters_"), -1);
	EXPECT_EQ(model->FindFrame("SIXTEEN_LETTERS"), 2) << "names keep 15 characters";
	const auto& loaded = dynamic_cast<FMD3Model*>(model)->GetSurfaces();
	EXPECT_EQ(loaded[0].Skins[0], LoadSkin("", "models/skin/a.png")) << "backslashes become slashes";
	EXPECT_EQ(loaded[0].Skins[1], LoadSkin("", "models/skin/b.png"));
	EXPECT_EQ(loaded[1].Skins[0], LoadSkin("models/thing/", "inner.png")) << "then under the model's folder";

	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 1 0"});
	const std::vector<FModelVertex> vertices = Vertices();
	ASSERT_EQ(vertices.size(), 3 * 3 + 3 * 4u);
	// Surface 1 starts at vertex 9; its frame 2 vertex 3 is file (194, 3, 6) / 64.
	const FModelVertex& v = vertices[9 + 2 * 4 + 3];
	EXPECT_FLOAT_EQ(v.x, 194 / 64.f);
	EXPECT_FLOAT_EQ(v.y, 6 / 64.f);
	EXPECT_FLOAT_EQ(v.z, 3 / 64.f);
	EXPECT_FLOAT_EQ(v.u, 0.75f);
	EXPECT_EQ(Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 1, 2, 3})) << "indices count from their surface";

	model->RenderFrame(&renderer, nullptr, 2, 1, 0.5, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), (Calls{"SetInterpolation 0.5", "SetMaterial 0 0", "SetupFrame 6 3 3 -1",
								   "DrawElements 3 0", "SetMaterial 0 0", "SetupFrame 17 13 4 -1", "DrawElements 6 12",
								   "SetInterpolation 0"}));
	// Only the first skin of a surface draws; an override replaces it.
	FTextureID overrides[MD3_MAX_SURFACES];
	overrides[1] = LoadSkin("", "models/skin/b.png");
	model->RenderFrame(&renderer, nullptr, 0, 0, 0, FTranslationID(), overrides, -1);
	ASSERT_EQ(renderer.materials.size(), 2u);
	EXPECT_EQ(renderer.materials[0], TexMan.GetGameTexture(loaded[0].Skins[0]));
	EXPECT_EQ(renderer.materials[1], TexMan.GetGameTexture(overrides[1]));
	renderer.Take();
	model->RenderFrame(&renderer, nullptr, 3, 0, 0, FTranslationID(), nullptr, -1);
	model->RenderFrame(&renderer, nullptr, 0, -1, 0, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), Calls{});
}

// An MD3 of 40 surfaces: only the first 32 consult the override table.
TEST_F(ModelTest, MD3SurfacesPastTheOverrideTableUseTheirOwnSkins)
{
	std::vector<models::MD3SurfaceLayout> surfaces(40, models::MD3SurfaceLayout{{"own.png"}, 3, {{0, 1, 2}}});
	Mount({{"own.png", TinyPicture()}, {"many.md3", models::MD3(surfaces, {"idle"}).data}});
	FModel* model = Model(FindModel("", "many.md3"));
	ASSERT_NE(model, nullptr);
	FTextureID overrides[MD3_MAX_SURFACES];
	for (FTextureID& id : overrides) id = FTextureID(1);
	model->RenderFrame(&renderer, nullptr, 0, 0, 0, FTranslationID(), overrides, -1);
	ASSERT_EQ(renderer.materials.size(), 40u);
	EXPECT_EQ(renderer.materials[31], AnySkin());
	EXPECT_EQ(renderer.materials[32], TexMan.GetGameTexture(LoadSkin("", "own.png")));
}

TEST_F(ModelTest, ObjFacesNormalsAndSurfaces)
{
	const std::string text =
		"# a comment line\n"
		"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1 #\n"
		"v 0 0 5\n"
		"vt 0.25 0.75\n"
		"vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 1 1 1\nvn 2 2 2\nvn 3 3 3\n"
		"usemtl textures/wall.png\n"
		"f 1 2 3\n"
		"f 1//4 2//5 3//6\n"
		"usemtl missing\n"
		"f 1/1 2/1 3/1 4/1\n"
		"f -1 -2 -3\n";
	Mount({{"textures/wall.png", TinyPicture()}, {"o/m.obj", Text(text)}, {"o/plain.obj", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 1\n")}});
	PrintCapture printed;
	FModel* model = Model(FindModel("o/", "m.obj"));
	ASSERT_NE(model, nullptr) << printed.Take();
	const auto* obj = dynamic_cast<FOBJModel*>(model);
	const auto& faces = obj->GetFaces();
	ASSERT_EQ(faces.Size(), 4u) << "the vertex after the empty comment was read";
	EXPECT_EQ(faces[1].sides[0].normref, 3);
	EXPECT_EQ(faces[1].sides[0].uvref, -1);
	EXPECT_EQ(faces[2].sideCount, 4u);
	EXPECT_EQ(faces[3].sides[0].vertref, 4) << "negative indices count back";
	EXPECT_EQ(faces[3].sides[2].vertref, 2);
	const std::string message = printed.Take();
	EXPECT_NE(message.find("\"models0.zip:o/m.obj\""), std::string::npos) << message;
	EXPECT_NE(message.find("Material missing (#0) not found.\n"), std::string::npos) << message;
	ASSERT_EQ(obj->GetSurfaces().Size(), 2u);
	EXPECT_TRUE(model->multiSurface);
	EXPECT_EQ(obj->GetSurfaces()[0].skin, LoadSkin("", "textures/wall.png")) << "the material path keeps its slashes";
	EXPECT_EQ(obj->GetSurfaces()[1].faceStart, 2u);

	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 0 1"});
	const std::vector<FModelVertex> vertices = Vertices();
	ASSERT_EQ(vertices.size(), 3 * 5u);
	// Triangle 0 written from its last side: vertex 3 (0, 1, 0) first, the
	// appended texture coordinate nowhere (the file has one), a computed
	// normal (1, 0, 0) x (0, 1, 0) = (0, 0, 1) with z negated.
	EXPECT_EQ(vertices[0].y, 1.0f);
	EXPECT_EQ(UnpackNormal(vertices[0].packedNormal), (std::array<int, 3>{0, 0, -512}));
	EXPECT_FLOAT_EQ(vertices[0].u, 0.25f);
	EXPECT_FLOAT_EQ(vertices[0].v, 0.25f) << "v is flipped";
	// Triangle 1 uses the given normals, z negated: side 2 is normal 6.
	EXPECT_EQ(UnpackNormal(vertices[3].packedNormal), (std::array<int, 3>{511, 511, -512}));
	EXPECT_EQ(UnpackNormal(vertices[5].packedNormal), (std::array<int, 3>{511, 511, -512}));
	// The quad 1 2 3 4 gives (1, 2, 4) and (2, 3, 4), each written backwards.
	EXPECT_EQ(vertices[6].z, -1.0f) << "vertex 4 with z negated";
	EXPECT_EQ(vertices[7].x, 1.0f);
	EXPECT_EQ(vertices[8].x, 0.0f);
	EXPECT_EQ(vertices[11].x, 1.0f) << "the second triangle starts at vertex 2";
	EXPECT_EQ(vertices[9].z, -1.0f);

	model->RenderFrame(&renderer, nullptr, 0, 0, 0, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), (Calls{"SetMaterial 0 0", "SetupFrame 0 0 6 -1", "DrawArrays 0 6"}))
		<< "the second surface has no skin";
	EXPECT_EQ(model->FindFrame("any"), 0);
	EXPECT_EQ(model->FindFrame("any", true), -3);

	FModel* plain = Model(FindModel("o/", "plain.obj"));
	ASSERT_NE(plain, nullptr);
	const auto& plainSurfaces = dynamic_cast<FOBJModel*>(plain)->GetSurfaces();
	ASSERT_EQ(plainSurfaces.Size(), 1u);
	EXPECT_EQ(plainSurfaces[0].numFaces, 2u);
	EXPECT_EQ(plainSurfaces[0].skin, LoadSkin("", "-NOFLAT-"));
}

TEST_F(ModelTest, ObjSmoothGroupsAverageTheirFaces)
{
	// Two triangles in group 2 meeting at vertices 2 and 3; a flat one apart.
	const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\ns 2\nf 1 2 3\nf 2 4 3\ns off\nf 1 2 3\n";
	const std::vector<FModelVertex> vertices = ObjVertices(text);
	ASSERT_EQ(vertices.size(), 9u);
	// Flat normals: (0, 0, 1) -> (0, 0, -1); (-1, -1, 1) -> (-1, -1, -1).
	// Vertex 2 (second side of triangle 0, written second) averages both.
	EXPECT_EQ(UnpackNormal(vertices[1].packedNormal), (std::array<int, 3>{-256, -256, -512}));
	EXPECT_EQ(UnpackNormal(vertices[2].packedNormal), (std::array<int, 3>{0, 0, -512})) << "vertex 1 is in one face";
	EXPECT_EQ(UnpackNormal(vertices[8].packedNormal), (std::array<int, 3>{0, 0, -512})) << "the flat face";
}

// One smoothing group over two materials: a vertex of the second surface
// averages the first surface's triangle too, which must still be there.
TEST_F(ModelTest, ObjSmoothGroupsReachAcrossSurfaces)
{
	const std::string text = "v 1 0 0\nv 0 1 0\nv 1 1 0\ns 1\nusemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\n";
	const std::vector<FModelVertex> vertices = ObjVertices(text);
	ASSERT_EQ(vertices.size(), 6u);
	for (const FModelVertex& vertex : vertices)
	{
		EXPECT_EQ(UnpackNormal(vertex.packedNormal), (std::array<int, 3>{0, 0, 511}));
	}
}

TEST_F(ModelTest, UnrealPairGroupsFramesAndPackedVertices)
{
	// Vertex words: x 0x7FF (-0.25), y 0, z 0x3FF (-0.5); then plain ones.
	const uint32_t corner = 0x7FFu | (0x3FFu << 22);
	const std::vector<uint32_t> words = {corner, 4u, 8u << 11, 4u, 8u, 12u};
	const std::vector<models::UE1Poly> polys = {{{0, 1, 2}, 0, 0}, {{0, 2, 1}, 0x08, 1}, {{1, 0, 2}, 0x20, 2},
		{{2, 1, 0}, 0, 0}};
	Mount({{"u/m_d.3d", models::UE1Data(3, polys).data}, {"u/m_a.3d", models::UE1AnimPacked(3, words).data},
		{"u/w_d.3d", models::UE1Data(3, {{{0, 1, 2}}}).data},
		{"u/w_a.3d", models::UE1AnimWide(3, {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}}).data}});
	const int byData = FindModel("u/", "m_d.3d");
	const int byAnim = FindModel("u/", "m_a.3d");
	ASSERT_GE(byData, 0);
	ASSERT_GE(byAnim, 0);
	EXPECT_NE(byData, byAnim) << "each name is its own entry";
	auto* model = dynamic_cast<FUE1Model*>(Model(byAnim));
	EXPECT_EQ(model->dataLump, dynamic_cast<FUE1Model*>(Model(byData))->dataLump);
	EXPECT_EQ(model->anivLump, dynamic_cast<FUE1Model*>(Model(byData))->anivLump);
	EXPECT_EQ(model->FindFrame("0x1"), -1) << "no frames before the first build";

	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 0 0"});
	EXPECT_EQ(model->FindFrame("0x1"), 1);
	EXPECT_EQ(model->FindFrame("2"), -1);
	ASSERT_EQ(model->numGroups, 3);
	EXPECT_EQ(model->groups[0].numPolys, 2) << "polygons 0 and 3 share a group";
	const std::vector<FModelVertex> vertices = Vertices();
	ASSERT_EQ(vertices.size(), 2 * 12u);
	EXPECT_FLOAT_EQ(vertices[0].x, -0.25f);
	EXPECT_FLOAT_EQ(vertices[0].y, -0.5f) << "the file's z is the height";
	EXPECT_FLOAT_EQ(vertices[1].x, 1.0f);
	EXPECT_FLOAT_EQ(vertices[2].z, -2.0f) << "y 8 / 4, negated";
	EXPECT_FLOAT_EQ(vertices[1].u, 100 / 255.f);

	FTextureID overrides[MD3_MAX_SURFACES];
	overrides[0] = FTextureID(1);
	model->RenderFrame(&renderer, nullptr, 1, 0, 0.5, FTranslationID(), overrides, -1);
	EXPECT_EQ(renderer.Take(),
		(Calls{"SetInterpolation 0.5", "SetMaterial 0 0", "SetupFrame 12 0 6 -1", "DrawArrays 0 6", "SetInterpolation 0"}))
		<< "group 2 has no skin, the weapon triangle is never drawn";
	model->RenderFrame(&renderer, AnySkin(), 0, 1, 0, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), (Calls{"SetInterpolation 0", "SetMaterial 0 0", "SetupFrame 0 12 6 -1", "DrawArrays 0 6",
								   "SetMaterial 0 0", "SetupFrame 9 21 3 -1", "DrawArrays 0 3", "SetInterpolation 0"}));
	model->RenderFrame(&renderer, AnySkin(), 2, 0, 0, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), Calls{});

	auto* wide = dynamic_cast<FUE1Model*>(Model(FindModel("u/", "w_a.3d")));
	ASSERT_NE(wide, nullptr);
	wide->BuildVertexBuffer(&renderer);
	const std::vector<FModelVertex> wideVertices = Vertices();
	ASSERT_EQ(wideVertices.size(), 3u);
	EXPECT_EQ(wideVertices[1].x, 4.0f);
	EXPECT_EQ(wideVertices[1].y, 6.0f);
	EXPECT_EQ(wideVertices[1].z, -5.0f);
}

} // namespace
