#pragma once
// An affine transform of 3D points: a 3 × 3 linear part and a translation,
// composed by multiplying on the right, so the last operation applied to the
// matrix is the first one a point goes through.

#include <cmath>

#include "utility/vectors.h"

class Matrix3x4
{
public:
	void MakeIdentity()
	{
		for (int row = 0; row < 3; row++)
		{
			for (int column = 0; column < 4; column++)
			{
				m[row][column] = row == column ? 1.f : 0.f;
			}
		}
	}

	void Multiply(const Matrix3x4& other)
	{
		float result[3][4];
		for (int row = 0; row < 3; row++)
		{
			for (int column = 0; column < 4; column++)
			{
				float sum = column == 3 ? m[row][3] : 0.f;
				for (int k = 0; k < 3; k++)
				{
					sum += m[row][k] * other.m[k][column];
				}
				result[row][column] = sum;
			}
		}
		for (int row = 0; row < 3; row++)
		{
			for (int column = 0; column < 4; column++)
			{
				m[row][column] = result[row][column];
			}
		}
	}

	void Translate(float x, float y, float z)
	{
		for (int row = 0; row < 3; row++)
		{
			m[row][3] += m[row][0] * x + m[row][1] * y + m[row][2] * z;
		}
	}

	void Scale(float x, float y, float z)
	{
		for (int row = 0; row < 3; row++)
		{
			m[row][0] *= x;
			m[row][1] *= y;
			m[row][2] *= z;
		}
	}

	// A right-handed turn about the axis (need not be unit length) by the
	// angle in degrees.
	void Rotate(float ax, float ay, float az, float degrees)
	{
		const double length = std::sqrt(double(ax) * ax + double(ay) * ay + double(az) * az);
		if (length == 0)
		{
			return;
		}
		const double x = ax / length, y = ay / length, z = az / length;
		const double radians = degrees * (M_PI / 180.);
		const double c = std::cos(radians), s = std::sin(radians), t = 1 - c;
		Matrix3x4 turn;
		turn.m[0][0] = float(t * x * x + c);
		turn.m[0][1] = float(t * x * y - s * z);
		turn.m[0][2] = float(t * x * z + s * y);
		turn.m[1][0] = float(t * x * y + s * z);
		turn.m[1][1] = float(t * y * y + c);
		turn.m[1][2] = float(t * y * z - s * x);
		turn.m[2][0] = float(t * x * z - s * y);
		turn.m[2][1] = float(t * y * z + s * x);
		turn.m[2][2] = float(t * z * z + c);
		turn.m[0][3] = turn.m[1][3] = turn.m[2][3] = 0;
		Multiply(turn);
	}

	TVector3<float> operator*(const TVector3<float>& point) const
	{
		return TVector3<float>(m[0][0] * point.X + m[0][1] * point.Y + m[0][2] * point.Z + m[0][3],
			m[1][0] * point.X + m[1][1] * point.Y + m[1][2] * point.Z + m[1][3],
			m[2][0] * point.X + m[2][1] * point.Y + m[2][2] * point.Z + m[2][3]);
	}

	float m[3][4] = {};
};
