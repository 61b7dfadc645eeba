#pragma once
// A 4x4 single-precision matrix in the conventions of the fixed-function
// graphics pipeline: column-major storage (element (row r, column c) at index
// 4c + r), post-multiplication, right-handed view space looking down -Z,
// angles in degrees. Used to build view, projection, model and normal
// matrices.

#include "utility/vectors.h"

class VSMatrix
{
public:
	VSMatrix() { loadIdentity(); }
	explicit VSMatrix(const float* m) { loadMatrix(m); }

	static void setIdentityMatrix(float* mat, int size = 4);
	static void multMatrix(float* a, const float* b);

	void loadIdentity() { setIdentityMatrix(mMatrix); }
	void loadMatrix(const float* m);
	void transpose();

	// Every operation that takes a matrix B replaces this matrix M by M * B.
	void multMatrix(const float* b) { multMatrix(mMatrix, b); }
	void multMatrix(const VSMatrix& b) { multMatrix(mMatrix, b.mMatrix); }
	void translate(float x, float y, float z);
	void scale(float x, float y, float z);
	void rotate(float angle, float x, float y, float z);
	void multQuaternion(const TVector4<float>& q);
	void lookAt(float xPos, float yPos, float zPos, float xLook, float yLook, float zLook, float xUp, float yUp, float zUp);
	void perspective(float fovy, float ratio, float nearp, float farp);
	void ortho(float left, float right, float bottom, float top, float nearp = -1.0f, float farp = 1.0f);
	void frustum(float left, float right, float bottom, float top, float nearp, float farp);

	void multMatrixPoint(const float* point, float* result) const;
	void computeNormalMatrix(const float* m);
	void computeNormalMatrix(const VSMatrix& m) { computeNormalMatrix(m.mMatrix); }
	bool inverseMatrix(VSMatrix& result) const;

	const float* get() const { return mMatrix; }
	float* get() { return mMatrix; }
	float operator[](int index) const { return mMatrix[index]; }

	// Three-component vector helpers.
	static void crossProduct(const float* a, const float* b, float* res);
	static float dotProduct(const float* a, const float* b);
	static float length(const float* a);
	static void normalize(float* a);
	static void add(const float* a, const float* b, float* res);
	// res = b - a
	static void subtract(const float* a, const float* b, float* res);

private:
	float mMatrix[16];
};
