#pragma once
// Small fixed-size vector types, and the angles and rotations of the play
// simulation.
//
// Every type here has a trivial default constructor: objects whose class
// defaults are copied in bytewise before their constructor runs (actors)
// keep the copied values, and zero-filled memory reads as the zero vector.

#include <cstdint>

#include "utility/dmath.h"

template<class vec_t>
struct TVector2
{
	vec_t X, Y;

	TVector2() = default;
	constexpr TVector2(vec_t x, vec_t y) : X(x), Y(y) {}

	constexpr bool operator==(const TVector2& other) const = default;

	constexpr TVector2 operator-() const { return TVector2(-X, -Y); }
	constexpr TVector2 operator+(const TVector2& other) const { return TVector2(X + other.X, Y + other.Y); }
	constexpr TVector2 operator-(const TVector2& other) const { return TVector2(X - other.X, Y - other.Y); }
	constexpr TVector2 operator*(vec_t scale) const { return TVector2(X * scale, Y * scale); }
	constexpr TVector2 operator/(vec_t scale) const { return TVector2(X / scale, Y / scale); }
	constexpr TVector2& operator+=(const TVector2& other)
	{
		X += other.X;
		Y += other.Y;
		return *this;
	}
	constexpr TVector2& operator-=(const TVector2& other)
	{
		X -= other.X;
		Y -= other.Y;
		return *this;
	}
	constexpr TVector2& operator*=(vec_t scale)
	{
		X *= scale;
		Y *= scale;
		return *this;
	}

	constexpr vec_t LengthSquared() const { return X * X + Y * Y; }
	// Through the deterministic square root, so every machine of a network
	// game gets the same length.
	vec_t Length() const { return vec_t(dm_sqrt(double(LengthSquared()))); }
	constexpr vec_t operator|(const TVector2& other) const { return X * other.X + Y * other.Y; }
	void Zero() { X = Y = 0; }
	constexpr bool isZero() const { return X == 0 && Y == 0; }
};

template<class vec_t>
constexpr TVector2<vec_t> operator*(vec_t scale, const TVector2<vec_t>& vector)
{
	return vector * scale;
}

template<class vec_t>
struct TVector3
{
	vec_t X, Y, Z;

	TVector3() = default;
	constexpr TVector3(vec_t x, vec_t y, vec_t z) : X(x), Y(y), Z(z) {}
	constexpr TVector3(const TVector2<vec_t>& xy, vec_t z) : X(xy.X), Y(xy.Y), Z(z) {}

	constexpr bool operator==(const TVector3& other) const = default;

	constexpr TVector2<vec_t> XY() const { return TVector2<vec_t>(X, Y); }

	constexpr TVector3 operator-() const { return TVector3(-X, -Y, -Z); }
	constexpr TVector3 operator+(const TVector3& other) const { return TVector3(X + other.X, Y + other.Y, Z + other.Z); }
	constexpr TVector3 operator-(const TVector3& other) const { return TVector3(X - other.X, Y - other.Y, Z - other.Z); }
	constexpr TVector3 operator*(vec_t scale) const { return TVector3(X * scale, Y * scale, Z * scale); }
	constexpr TVector3 operator/(vec_t scale) const { return TVector3(X / scale, Y / scale, Z / scale); }
	constexpr TVector3& operator+=(const TVector3& other)
	{
		X += other.X;
		Y += other.Y;
		Z += other.Z;
		return *this;
	}
	constexpr TVector3& operator-=(const TVector3& other)
	{
		X -= other.X;
		Y -= other.Y;
		Z -= other.Z;
		return *this;
	}
	constexpr TVector3& operator*=(vec_t scale)
	{
		X *= scale;
		Y *= scale;
		Z *= scale;
		return *this;
	}

	constexpr vec_t LengthSquared() const { return X * X + Y * Y + Z * Z; }
	vec_t Length() const { return vec_t(dm_sqrt(double(LengthSquared()))); }
	constexpr vec_t operator|(const TVector3& other) const { return X * other.X + Y * other.Y + Z * other.Z; }
	constexpr TVector3 operator^(const TVector3& other) const
	{
		return TVector3(Y * other.Z - Z * other.Y, Z * other.X - X * other.Z, X * other.Y - Y * other.X);
	}
	void Zero() { X = Y = Z = 0; }
	constexpr bool isZero() const { return X == 0 && Y == 0 && Z == 0; }
};

template<class vec_t>
constexpr TVector3<vec_t> operator*(vec_t scale, const TVector3<vec_t>& vector)
{
	return vector * scale;
}

template<class vec_t>
struct TVector4
{
	vec_t X, Y, Z, W;

	constexpr TVector4() : X(0), Y(0), Z(0), W(0) {}
	constexpr TVector4(vec_t x, vec_t y, vec_t z, vec_t w) : X(x), Y(y), Z(z), W(w) {}

	constexpr bool operator==(const TVector4& other) const = default;
};

// An angle in degrees. It reads as its degree value and takes one by
// assignment, so code that keeps angles as plain degrees (script fields,
// property values) works with it unchanged; everything else goes through
// the named conversions. Sines and cosines go through the binary angle and
// the trigonometry table, which every machine computes alike.
template<class vec_t>
struct TAngle
{
	vec_t Degrees_;

	TAngle() = default;
	static constexpr TAngle fromDeg(vec_t degrees) { return TAngle(degrees); }
	static constexpr TAngle fromRad(vec_t radians) { return TAngle(vec_t(radians * (180.0 / 3.14159265358979323846))); }
	// A binary angle: a full turn is 2^32.
	static constexpr TAngle fromBam(uint32_t bam) { return TAngle(vec_t(bam * (90.0 / 0x40000000))); }
	// Signed: -2^31 to 2^31 - 1 give [-180, 180).
	static constexpr TAngle fromBam(int32_t bam) { return TAngle(vec_t(bam * (90.0 / 0x40000000))); }

	constexpr vec_t Degrees() const { return Degrees_; }
	constexpr vec_t Radians() const { return vec_t(Degrees_ * (3.14159265358979323846 / 180.0)); }
	uint32_t BAMs() const { return DegreesToBAM(double(Degrees_)); }

	constexpr operator vec_t() const { return Degrees_; }
	constexpr TAngle& operator=(vec_t degrees)
	{
		Degrees_ = degrees;
		return *this;
	}

	constexpr TAngle operator-() const { return TAngle(-Degrees_); }
	constexpr TAngle operator+(TAngle other) const { return TAngle(Degrees_ + other.Degrees_); }
	constexpr TAngle operator-(TAngle other) const { return TAngle(Degrees_ - other.Degrees_); }
	constexpr TAngle& operator+=(TAngle other)
	{
		Degrees_ += other.Degrees_;
		return *this;
	}
	constexpr TAngle& operator-=(TAngle other)
	{
		Degrees_ -= other.Degrees_;
		return *this;
	}

	// The same direction in [-180, 180) and [0, 360), through the binary
	// angle so that the wrap is exact.
	TAngle Normalized180() const { return fromBam(int32_t(BAMs())); }
	TAngle Normalized360() const { return fromBam(BAMs()); }

	double Sin() const { return fasttrig.sin(BAMs()); }
	double Cos() const { return fasttrig.cos(BAMs()); }
	TVector2<double> ToVector(double length = 1) const { return TVector2<double>(length * Cos(), length * Sin()); }

private:
	constexpr explicit TAngle(vec_t degrees) : Degrees_(degrees) {}
};

// An orientation: pitch, yaw (the angle) and roll.
template<class vec_t>
struct TRotator
{
	TAngle<vec_t> Pitch;
	TAngle<vec_t> Yaw;
	TAngle<vec_t> Roll;

	TRotator() = default;
	constexpr TRotator(TAngle<vec_t> pitch, TAngle<vec_t> yaw, TAngle<vec_t> roll) : Pitch(pitch), Yaw(yaw), Roll(roll) {}

	constexpr bool operator==(const TRotator& other) const
	{
		return Pitch.Degrees() == other.Pitch.Degrees() && Yaw.Degrees() == other.Yaw.Degrees() && Roll.Degrees() == other.Roll.Degrees();
	}
};

using FVector4 = TVector4<float>;
using DVector4 = TVector4<double>;
using FAngle = TAngle<float>;
using DAngle = TAngle<double>;
using DRotator = TRotator<double>;
