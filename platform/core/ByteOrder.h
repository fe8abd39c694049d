#pragma once
// Multi-byte values of binary formats (component streams, bitmaps, icons,
// resource entries, cache records): little-endian by definition, never the
// host's order. Every routine takes and gives bytes through a plain pointer
// with no alignment needed; integers are put together with byte shifts, so
// the same bytes give the same value on any host.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace byte_order {

inline const unsigned char* In(const void* p) { return static_cast<const unsigned char*>(p); }
inline unsigned char* Out(void* p) { return static_cast<unsigned char*>(p); }

// The host keeps long double as the 80-bit extended format, low byte first:
// its first 10 bytes are the stored form as they are.
inline constexpr bool kNativeExtended80 =
    std::endian::native == std::endian::little && std::numeric_limits<long double>::digits == 64 &&
    std::numeric_limits<long double>::max_exponent == 16384;

}  // namespace byte_order

// ---- unsigned, `bytes` wide (1 to 8) ------------------------------------------------

inline uint64_t LoadLE(const void* p, int bytes) {
  const unsigned char* b = byte_order::In(p);
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[k];
  return v;
}

inline void StoreLE(void* p, int bytes, uint64_t v) {
  unsigned char* b = byte_order::Out(p);
  for (int k = 0; k < bytes; ++k) b[k] = static_cast<unsigned char>(v >> (8 * k));
}

// Appends `bytes` bytes of `v` to a buffer being built.
inline void AppendLE(std::string& out, int bytes, uint64_t v) {
  char b[8];
  StoreLE(b, bytes, v);
  out.append(b, static_cast<size_t>(bytes));
}

// Sign-extended from the top bit of the `bytes` read.
inline int64_t LoadLESigned(const void* p, int bytes) {
  const int shift = 64 - 8 * bytes;
  return static_cast<int64_t>(LoadLE(p, bytes) << shift) >> shift;
}

// ---- fixed widths --------------------------------------------------------------------

inline uint16_t LoadLE16(const void* p) { return static_cast<uint16_t>(LoadLE(p, 2)); }
inline uint32_t LoadLE32(const void* p) { return static_cast<uint32_t>(LoadLE(p, 4)); }
inline uint64_t LoadLE64(const void* p) { return LoadLE(p, 8); }
inline int16_t LoadLEInt16(const void* p) { return static_cast<int16_t>(LoadLE16(p)); }
inline int32_t LoadLEInt32(const void* p) { return static_cast<int32_t>(LoadLE32(p)); }
inline int64_t LoadLEInt64(const void* p) { return static_cast<int64_t>(LoadLE64(p)); }

inline void StoreLE16(void* p, uint16_t v) { StoreLE(p, 2, v); }
inline void StoreLE32(void* p, uint32_t v) { StoreLE(p, 4, v); }
inline void StoreLE64(void* p, uint64_t v) { StoreLE(p, 8, v); }

// Big-endian, for the formats that define it (the PNG header inside icons).
inline uint32_t LoadBE32(const void* p) {
  const unsigned char* b = byte_order::In(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// ---- IEEE floats: the bits of the value, stored as an integer of their width ---------

inline float LoadLEFloat32(const void* p) { return std::bit_cast<float>(LoadLE32(p)); }
inline double LoadLEFloat64(const void* p) { return std::bit_cast<double>(LoadLE64(p)); }
inline void StoreLEFloat32(void* p, float v) { StoreLE32(p, std::bit_cast<uint32_t>(v)); }
inline void StoreLEFloat64(void* p, double v) { StoreLE64(p, std::bit_cast<uint64_t>(v)); }

// ---- 80-bit extended: 64-bit mantissa with explicit integer bit, then sign and
// 15-bit exponent (bias 16383); 10 bytes ------------------------------------------------

// Portable forms, for hosts whose long double is not that format.
inline long double DecodeExtended80(uint64_t mantissa, uint16_t signExponent) {
  const int exponent = signExponent & 0x7FFF;
  const bool negative = (signExponent & 0x8000) != 0;
  long double v;
  if (exponent == 0x7FFF) {
    v = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                             : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // Denormals (exponent 0) scale as exponent 1 does.
    v = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  return negative ? -v : v;
}

inline void EncodeExtended80(long double v, uint64_t& mantissa, uint16_t& signExponent) {
  const uint16_t sign = std::signbit(v) ? 0x8000 : 0;
  mantissa = 0;
  signExponent = sign;
  if (std::isnan(v)) {
    mantissa = 0xC000000000000000ull;
    signExponent = static_cast<uint16_t>(sign | 0x7FFF);
    return;
  }
  if (std::isinf(v)) {
    mantissa = 0x8000000000000000ull;
    signExponent = static_cast<uint16_t>(sign | 0x7FFF);
    return;
  }
  if (v == 0) return;
  int e;
  const long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1) * 2^e
  int exponent = e - 1 + 16383;
  if (exponent >= 0x7FFF) {  // beyond the format's range
    mantissa = 0x8000000000000000ull;
    signExponent = static_cast<uint16_t>(sign | 0x7FFF);
    return;
  }
  int shift = 64;
  if (exponent <= 0) {  // a denormal: exponent field 0, scaled as exponent 1
    shift += exponent - 1;
    exponent = 0;
  }
  // A long double wider than 64 mantissa bits rounds to nearest, ties to even.
  long double r = shift >= 0 ? std::nearbyint(std::ldexp(m, shift)) : 0;
  if (r >= 0x1p64L) {  // rounding carried into the next power of two
    r = 0x1p63L;
    ++exponent;
  }
  if (exponent == 0 && r >= 0x1p63L) exponent = 1;  // a denormal rounded up to the smallest normal
  if (exponent >= 0x7FFF) {
    mantissa = 0x8000000000000000ull;
    signExponent = static_cast<uint16_t>(sign | 0x7FFF);
    return;
  }
  mantissa = static_cast<uint64_t>(r);
  signExponent = static_cast<uint16_t>(sign | exponent);
}

inline long double LoadLEExtended80(const void* p) {
  if constexpr (byte_order::kNativeExtended80) {
    long double v = 0;
    std::memcpy(&v, p, 10);
    return v;
  } else {
    return DecodeExtended80(LoadLE64(p), LoadLE16(byte_order::In(p) + 8));
  }
}

inline void StoreLEExtended80(void* p, long double v) {
  if constexpr (byte_order::kNativeExtended80) {
    std::memcpy(p, &v, 10);
  } else {
    uint64_t mantissa;
    uint16_t signExponent;
    EncodeExtended80(v, mantissa, signExponent);
    StoreLE64(p, mantissa);
    StoreLE16(byte_order::Out(p) + 8, signExponent);
  }
}
