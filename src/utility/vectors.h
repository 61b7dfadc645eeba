#pragma once
// Small fixed-size vector types.

template<class vec_t>
struct TVector4
{
	vec_t X, Y, Z, W;

	constexpr TVector4() : X(0), Y(0), Z(0), W(0) {}
	constexpr TVector4(vec_t x, vec_t y, vec_t z, vec_t w) : X(x), Y(y), Z(z), W(w) {}

	constexpr bool operator==(const TVector4& other) const = default;
};

using FVector4 = TVector4<float>;
using DVector4 = TVector4<double>;
