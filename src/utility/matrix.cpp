#include "utility/matrix.h"

#include <cmath>
#include <cstring>

void VSMatrix::setIdentityMatrix(float* mat, int size)
{
	if (size <= 0)
		return;
	memset(mat, 0, sizeof(float) * size * size);
	for (int i = 0; i < size; i++)
		mat[i + i * size] = 1.0f;
}

void VSMatrix::multMatrix(float* a, const float* b)
{
	float res[16];
	for (int i = 0; i < 4; i++)
	{
		for (int j = 0; j < 4; j++)
		{
			float sum = a[i] * b[4 * j];
			for (int k = 1; k < 4; k++)
				sum += a[i + 4 * k] * b[k + 4 * j];
			res[i + 4 * j] = sum;
		}
	}
	memcpy(a, res, sizeof(res));
}

void VSMatrix::loadMatrix(const float* m)
{
	memcpy(mMatrix, m, sizeof(mMatrix));
}

void VSMatrix::transpose()
{
	for (int r = 0; r < 4; r++)
	{
		for (int c = r + 1; c < 4; c++)
		{
			const float swap = mMatrix[4 * c + r];
			mMatrix[4 * c + r] = mMatrix[4 * r + c];
			mMatrix[4 * r + c] = swap;
		}
	}
}

void VSMatrix::translate(float x, float y, float z)
{
	for (int r = 0; r < 4; r++)
		mMatrix[12 + r] += x * mMatrix[r] + y * mMatrix[4 + r] + z * mMatrix[8 + r];
}

void VSMatrix::scale(float x, float y, float z)
{
	for (int r = 0; r < 4; r++)
	{
		mMatrix[r] *= x;
		mMatrix[4 + r] *= y;
		mMatrix[8 + r] *= z;
	}
}

void VSMatrix::rotate(float angle, float x, float y, float z)
{
	const float radians = angle * 0.017453294f;
	const float c = std::cos(radians);
	const float s = std::sin(radians);
	const float t = 1.0f - c;

	float axis[3] = { x, y, z };
	normalize(axis);
	x = axis[0];
	y = axis[1];
	z = axis[2];

	float mat[16];
	setIdentityMatrix(mat);
	mat[0] = x * x * t + c;
	mat[4] = x * y * t - z * s;
	mat[8] = x * z * t + y * s;
	mat[1] = y * x * t + z * s;
	mat[5] = y * y * t + c;
	mat[9] = y * z * t - x * s;
	mat[2] = x * z * t - y * s;
	mat[6] = y * z * t + x * s;
	mat[10] = z * z * t + c;
	multMatrix(mat);
}

void VSMatrix::multQuaternion(const TVector4<float>& q)
{
	const float x = q.X, y = q.Y, z = q.Z, w = q.W;
	float mat[16];
	setIdentityMatrix(mat);
	mat[0] = 1.0f - 2.0f * (y * y + z * z);
	mat[4] = 2.0f * (x * y - w * z);
	mat[8] = 2.0f * (x * z + w * y);
	mat[1] = 2.0f * (x * y + w * z);
	mat[5] = 1.0f - 2.0f * (x * x + z * z);
	mat[9] = 2.0f * (y * z - w * x);
	mat[2] = 2.0f * (x * z - w * y);
	mat[6] = 2.0f * (y * z + w * x);
	mat[10] = 1.0f - 2.0f * (x * x + y * y);
	multMatrix(mat);
}

void VSMatrix::lookAt(float xPos, float yPos, float zPos, float xLook, float yLook, float zLook, float xUp, float yUp, float zUp)
{
	float dir[3] = { xLook - xPos, yLook - yPos, zLook - zPos };
	const float up[3] = { xUp, yUp, zUp };
	float right[3], up2[3];

	normalize(dir);
	crossProduct(dir, up, right);
	normalize(right);
	crossProduct(right, dir, up2);
	normalize(up2);

	float mat[16];
	setIdentityMatrix(mat);
	for (int i = 0; i < 3; i++)
	{
		mat[4 * i] = right[i];
		mat[4 * i + 1] = up2[i];
		mat[4 * i + 2] = -dir[i];
	}
	multMatrix(mat);
	translate(-xPos, -yPos, -zPos);
}

void VSMatrix::perspective(float fovy, float ratio, float nearp, float farp)
{
	loadIdentity();
	const float f = 1.0f / std::tan(fovy * 0.008726647f);
	mMatrix[0] = f / ratio;
	mMatrix[5] = f;
	mMatrix[10] = (farp + nearp) / (nearp - farp);
	mMatrix[14] = (nearp * (2.0f * farp)) / (nearp - farp);
	mMatrix[11] = -1.0f;
	mMatrix[15] = 0.0f;
}

void VSMatrix::ortho(float left, float right, float bottom, float top, float nearp, float farp)
{
	loadIdentity();
	mMatrix[0] = 2.0f / (right - left);
	mMatrix[5] = 2.0f / (top - bottom);
	mMatrix[10] = -2.0f / (farp - nearp);
	mMatrix[12] = -(right + left) / (right - left);
	mMatrix[13] = -(top + bottom) / (top - bottom);
	mMatrix[14] = -(farp + nearp) / (farp - nearp);
}

void VSMatrix::frustum(float left, float right, float bottom, float top, float nearp, float farp)
{
	float mat[16];
	setIdentityMatrix(mat);
	mat[0] = 2.0f * nearp / (right - left);
	mat[5] = 2.0f * nearp / (top - bottom);
	mat[8] = (right + left) / (right - left);
	mat[9] = (top + bottom) / (top - bottom);
	mat[10] = -(farp + nearp) / (farp - nearp);
	mat[11] = -1.0f;
	mat[14] = (nearp * farp * -2.0f) / (farp - nearp);
	mat[15] = 0.0f;
	multMatrix(mat);
}

void VSMatrix::multMatrixPoint(const float* point, float* result) const
{
	for (int i = 0; i < 4; i++)
	{
		float sum = mMatrix[i] * point[0];
		for (int j = 1; j < 4; j++)
			sum += mMatrix[i + 4 * j] * point[j];
		result[i] = sum;
	}
}

void VSMatrix::computeNormalMatrix(const float* m)
{
	// a(r, c) of the upper-left 3x3
	auto a = [m](int r, int c) { return double(m[4 * c + r]); };

	double cofactor[3][3];
	for (int r = 0; r < 3; r++)
	{
		const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
		for (int c = 0; c < 3; c++)
		{
			const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
			// Cyclic index order gives the signed cofactor directly.
			cofactor[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
		}
	}
	const double det = double(m[0]) * cofactor[0][0] + double(m[1]) * cofactor[1][0] + double(m[2]) * cofactor[2][0];

	memset(mMatrix, 0, sizeof(mMatrix));
	mMatrix[15] = 1.0f;
	// A singular matrix has no normal matrix; a zero one keeps every later
	// product finite instead of spreading infinities.
	if (!(std::fabs(det) >= 1e-15))
		return;
	for (int r = 0; r < 3; r++)
		for (int c = 0; c < 3; c++)
			mMatrix[4 * c + r] = float(cofactor[r][c] / det);
}

bool VSMatrix::inverseMatrix(VSMatrix& result) const
{
	const float* m = mMatrix;
	float inv[16];

	inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
	inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
	inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
	inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
	inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
	inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
	inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
	inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
	inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
	inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
	inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
	inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
	inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
	inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
	inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
	inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

	const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
	// The negated test also catches a NaN determinant.
	if (!(std::fabs(det) >= 1e-15f))
	{
		memset(result.mMatrix, 0, sizeof(result.mMatrix));
		return false;
	}
	const float invDet = 1.0f / det;
	for (int i = 0; i < 16; i++)
		result.mMatrix[i] = inv[i] * invDet;
	return true;
}

void VSMatrix::crossProduct(const float* a, const float* b, float* res)
{
	const float x = a[1] * b[2] - b[1] * a[2];
	const float y = a[2] * b[0] - b[2] * a[0];
	const float z = a[0] * b[1] - b[0] * a[1];
	res[0] = x;
	res[1] = y;
	res[2] = z;
}

float VSMatrix::dotProduct(const float* a, const float* b)
{
	return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float VSMatrix::length(const float* a)
{
	return std::sqrt(dotProduct(a, a));
}

void VSMatrix::normalize(float* a)
{
	// A zero (or subnormal) length has no direction; scaling by an infinite
	// reciprocal would fill the caller's matrix with inf and NaN.
	const float inverse = 1.0f / length(a);
	if (!std::isfinite(inverse))
		return;
	a[0] *= inverse;
	a[1] *= inverse;
	a[2] *= inverse;
}

void VSMatrix::add(const float* a, const float* b, float* res)
{
	res[0] = a[0] + b[0];
	res[1] = a[1] + b[1];
	res[2] = a[2] + b[2];
}

void VSMatrix::subtract(const float* a, const float* b, float* res)
{
	res[0] = b[0] - a[0];
	res[1] = b[1] - a[1];
	res[2] = b[2] - a[2];
}
