#include <gtest/gtest.h>

#include <cmath>

#include "utility/matrix.h"

namespace
{

void ExpectFinite(const VSMatrix& m)
{
	for (int i = 0; i < 16; i++)
		EXPECT_TRUE(std::isfinite(m[i])) << "element " << i << " = " << m[i];
}

void Transform(const VSMatrix& m, float x, float y, float z, float w, float* out)
{
	const float point[4] = { x, y, z, w };
	m.multMatrixPoint(point, out);
}

TEST(VSMatrix, TranslationLandsInTheLastColumn)
{
	VSMatrix m;
	m.loadIdentity();
	m.translate(1, 2, 3);
	EXPECT_EQ(m[12], 1.0f);
	EXPECT_EQ(m[13], 2.0f);
	EXPECT_EQ(m[14], 3.0f);

	// Post-multiplication: the scale applies to the point first.
	m.scale(2, 2, 2);
	float out[4];
	Transform(m, 1, 1, 1, 1, out);
	EXPECT_FLOAT_EQ(out[0], 3);
	EXPECT_FLOAT_EQ(out[1], 4);
	EXPECT_FLOAT_EQ(out[2], 5);
	EXPECT_FLOAT_EQ(out[3], 1);
}

TEST(VSMatrix, RotationNormalisesItsAxis)
{
	struct Case { float angle, ax, ay, az; float in[3]; float out[3]; };
	const Case cases[] = {
		{ 90, 0, 0, 2, { 1, 0, 0 }, { 0, 1, 0 } },
		{ 90, 0, 0, 1, { 0, 1, 0 }, { -1, 0, 0 } },
		{ 90, 5, 0, 0, { 0, 1, 0 }, { 0, 0, 1 } },
		{ -90, 0, 3, 0, { 1, 0, 0 }, { 0, 0, 1 } },
		{ 180, 1, 1, 0, { 1, 0, 0 }, { 0, 1, 0 } },
	};
	for (const Case& c : cases)
	{
		VSMatrix m;
		m.rotate(c.angle, c.ax, c.ay, c.az);
		float out[4];
		Transform(m, c.in[0], c.in[1], c.in[2], 1, out);
		for (int i = 0; i < 3; i++)
			EXPECT_NEAR(out[i], c.out[i], 1e-6) << c.angle << " about (" << c.ax << "," << c.ay << "," << c.az << ") component " << i;
	}
}

TEST(VSMatrix, QuaternionMatchesTheSameRotation)
{
	const float half = float(M_PI / 4);
	VSMatrix byQuaternion, byAngle;
	byQuaternion.multQuaternion(TVector4<float>(0, 0, std::sin(half), std::cos(half)));
	byAngle.rotate(90, 0, 0, 1);
	for (int i = 0; i < 16; i++)
		EXPECT_NEAR(byQuaternion[i], byAngle[i], 1e-6) << i;
}

TEST(VSMatrix, VectorHelpers)
{
	const float a[3] = { 1, 1, 1 }, b[3] = { 3, 3, 3 };
	float res[3];
	VSMatrix::subtract(a, b, res);
	EXPECT_EQ(res[0], 2.0f);
	EXPECT_EQ(res[1], 2.0f);
	EXPECT_EQ(res[2], 2.0f);

	VSMatrix::add(a, b, res);
	EXPECT_EQ(res[2], 4.0f);

	const float x[3] = { 1, 0, 0 }, y[3] = { 0, 1, 0 };
	VSMatrix::crossProduct(x, y, res);
	EXPECT_EQ(res[0], 0.0f);
	EXPECT_EQ(res[1], 0.0f);
	EXPECT_EQ(res[2], 1.0f);
	EXPECT_EQ(VSMatrix::dotProduct(x, y), 0.0f);

	float v[3] = { 3, 0, 4 };
	EXPECT_EQ(VSMatrix::length(v), 5.0f);
	VSMatrix::normalize(v);
	EXPECT_FLOAT_EQ(v[0], 0.6f);
	EXPECT_FLOAT_EQ(v[2], 0.8f);
}

TEST(VSMatrix, DegenerateVectorsStayFinite)
{
	float zero[3] = { 0, 0, 0 };
	VSMatrix::normalize(zero);
	EXPECT_EQ(zero[0], 0.0f);
	EXPECT_EQ(zero[1], 0.0f);
	EXPECT_EQ(zero[2], 0.0f);

	float tiny[3] = { 1e-45f, 0, 0 };
	VSMatrix::normalize(tiny);
	EXPECT_TRUE(std::isfinite(tiny[0]));

	VSMatrix rotation;
	rotation.rotate(45, 0, 0, 0);
	ExpectFinite(rotation);

	// Looking straight along the up vector: no right vector exists.
	VSMatrix view;
	view.lookAt(0, 0, 0, 0, 5, 0, 0, 1, 0);
	ExpectFinite(view);
	VSMatrix samePoint;
	samePoint.lookAt(1, 2, 3, 1, 2, 3, 0, 0, 1);
	ExpectFinite(samePoint);
}

TEST(VSMatrix, LookAtMapsTheTargetOntoNegativeZ)
{
	VSMatrix view;
	view.lookAt(1, 2, 3, 1, 2, -7, 0, 1, 0);
	float out[4];
	Transform(view, 1, 2, -7, 1, out);
	EXPECT_NEAR(out[0], 0, 1e-5);
	EXPECT_NEAR(out[1], 0, 1e-5);
	EXPECT_NEAR(out[2], -10, 1e-5);
	Transform(view, 1, 3, 3, 1, out);  // one unit above the eye
	EXPECT_NEAR(out[1], 1, 1e-6);
}

TEST(VSMatrix, ProjectionsMapTheDepthRange)
{
	const float nearp = 5, farp = 100;
	VSMatrix perspective;
	perspective.perspective(90, 1.5f, nearp, farp);
	VSMatrix frustum;
	frustum.loadIdentity();
	frustum.frustum(-2, 2, -1, 1, nearp, farp);
	VSMatrix ortho;
	ortho.ortho(-2, 2, -1, 1, nearp, farp);

	for (const VSMatrix* m : { &perspective, &frustum, &ortho })
	{
		float out[4];
		Transform(*m, 0, 0, -nearp, 1, out);
		EXPECT_NEAR(out[2] / out[3], -1.0f, 1e-6);
		Transform(*m, 0, 0, -farp, 1, out);
		EXPECT_NEAR(out[2] / out[3], 1.0f, 1e-5);
	}

	float out[4];
	Transform(perspective, 0, 0, -nearp, 1, out);
	EXPECT_FLOAT_EQ(out[2], -nearp);
	EXPECT_FLOAT_EQ(out[3], nearp);
	// 90 degrees vertically: the top edge at depth d is at height d.
	Transform(perspective, 0, 10, -10, 1, out);
	EXPECT_NEAR(out[1] / out[3], 1.0f, 1e-6);
	Transform(ortho, 2, -1, -nearp, 1, out);
	EXPECT_NEAR(out[0], 1.0f, 1e-6);
	EXPECT_NEAR(out[1], -1.0f, 1e-6);
}

TEST(VSMatrix, InverseUndoesAndSingularGivesZeros)
{
	VSMatrix m;
	m.translate(4, -2, 7);
	m.rotate(30, 1, 2, 3);
	m.scale(2, 3, 0.5f);
	VSMatrix inverse;
	ASSERT_TRUE(m.inverseMatrix(inverse));
	VSMatrix product = m;
	product.multMatrix(inverse);
	for (int r = 0; r < 4; r++)
		for (int c = 0; c < 4; c++)
			EXPECT_NEAR(product[4 * c + r], r == c ? 1.0f : 0.0f, 1e-5) << r << "," << c;

	float rows[16];
	VSMatrix::setIdentityMatrix(rows);
	rows[4 * 0 + 1] = 0;  // row 1 all zero
	rows[4 * 1 + 1] = 0;
	VSMatrix singular(rows);
	VSMatrix result;
	result.loadIdentity();
	EXPECT_FALSE(singular.inverseMatrix(result));
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(result[i], 0.0f) << i;

	float nan[16];
	VSMatrix::setIdentityMatrix(nan);
	nan[5] = NAN;
	EXPECT_FALSE(VSMatrix(nan).inverseMatrix(result));
}

TEST(VSMatrix, NormalMatrixIsTheInverseTranspose)
{
	VSMatrix model;
	model.scale(2, 4, 0.5f);
	model.translate(10, 20, 30);
	VSMatrix normal;
	normal.computeNormalMatrix(model);
	const float expected[16] = { 0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1 };
	for (int i = 0; i < 16; i++)
		EXPECT_FLOAT_EQ(normal[i], expected[i]) << i;

	// A pure rotation is its own normal matrix.
	VSMatrix rotation;
	rotation.rotate(40, 1, 1, 0);
	normal.computeNormalMatrix(rotation);
	for (int i : { 0, 1, 2, 4, 5, 6, 8, 9, 10 })
		EXPECT_NEAR(normal[i], rotation[i], 1e-6) << i;

	float flat[16];
	VSMatrix::setIdentityMatrix(flat);
	flat[10] = 0;
	normal.computeNormalMatrix(flat);
	ExpectFinite(normal);
}

TEST(VSMatrix, IdentityHelpersAndTranspose)
{
	float small[9];
	VSMatrix::setIdentityMatrix(small, 3);
	const float expected[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(small[i], expected[i]);
	float untouched = 7;
	VSMatrix::setIdentityMatrix(&untouched, 0);
	EXPECT_EQ(untouched, 7.0f);

	VSMatrix m;
	m.translate(1, 2, 3);
	m.transpose();
	EXPECT_EQ(m[3], 1.0f);
	EXPECT_EQ(m[7], 2.0f);
	EXPECT_EQ(m[11], 3.0f);
	EXPECT_EQ(m[12], 0.0f);
}

} // namespace
