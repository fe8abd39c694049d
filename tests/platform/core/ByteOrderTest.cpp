/*
 * Checks the little-endian load and store routines for integers, for 32- and 64-bit floats and for
 * the 80-bit extended format, with one big-endian load beside them, against bytes written out by
 * hand. A table row pairs the stored bytes with their value, and the loops run it in both
 * directions: load and compare the value, store and compare the bytes as hex text. Rows do not
 * depend on each other, so a new case needs only a new row.
 */
#include "platform/core/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Gives two upper-case digits per byte, high nibble first, with single blanks between bytes, so a
// mismatch prints readably: {0x34, 0x12} becomes "34 12".
std::string Hex(const unsigned char* p, int n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (int k = 0; k < n; ++k) {
    if (k) s += ' ';
    s += digits[p[k] >> 4];
    s += digits[p[k] & 0x0F];
  }
  return s;
}

// Integers: the bytes as stored, lowest first, and the values they stand for.
TEST(ByteOrder, IntegersReadAndWriteLowByteFirst) {
  // Only the first `bytes` entries of data count. Both value columns describe the same bits:
  // {0xFE, 0xFF} is 0xFFFE = 65534 unsigned and 65534 - 65536 = -2 signed.
  struct Case {
    int bytes;
    unsigned char data[8];
    uint64_t unsignedValue;
    int64_t signedValue;
  } cases[] = {
      {1, {0x7F}, 0x7F, 127},
      {1, {0x80}, 0x80, -128},
      {2, {0x34, 0x12}, 0x1234, 0x1234},
      {2, {0xFF, 0x7F}, 0x7FFF, 32767},
      {2, {0x00, 0x80}, 0x8000, -32768},
      {2, {0xFE, 0xFF}, 0xFFFE, -2},
      {3, {0x00, 0x00, 0x80}, 0x800000, -8388608},
      {4, {0x78, 0x56, 0x34, 0x12}, 0x12345678, 0x12345678},
      {4, {0x01, 0x00, 0x00, 0x80}, 0x80000001u, -2147483647},
      {4, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, -1},
      {8, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 0x0102030405060708ull, 0x0102030405060708ll},
      {8, {0, 0, 0, 0, 0, 0, 0, 0x80}, 0x8000000000000000ull, std::numeric_limits<int64_t>::min()},
      {8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFFFFFFFFFFull,
       std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.data, c.bytes));
    EXPECT_EQ(LoadLE(c.data, c.bytes), c.unsignedValue);
    EXPECT_EQ(LoadLESigned(c.data, c.bytes), c.signedValue);
    unsigned char out[8] = {};
    // A negative value is sign-extended to 64 bits here, -2 becoming 0xFFFFFFFFFFFFFFFE; the low
    // two bytes are still FE FF, as the row expects.
    StoreLE(out, c.bytes, static_cast<uint64_t>(c.signedValue));
    EXPECT_EQ(Hex(out, c.bytes), Hex(c.data, c.bytes));
    // Starts from a non-empty string: if AppendLE replaced the text instead of extending it,
    // substr(1) would lose the first encoded byte and the comparison would fail.
    std::string appended = "x";
    AppendLE(appended, c.bytes, c.unsignedValue);
    EXPECT_EQ(appended.substr(1), std::string(reinterpret_cast<const char*>(c.data), c.bytes));
    switch (c.bytes) {
      case 2:
        EXPECT_EQ(LoadLE16(c.data), c.unsignedValue);
        EXPECT_EQ(LoadLEInt16(c.data), c.signedValue);
        StoreLE16(out, static_cast<uint16_t>(c.unsignedValue));
        break;
      case 4:
        EXPECT_EQ(LoadLE32(c.data), c.unsignedValue);
        EXPECT_EQ(LoadLEInt32(c.data), c.signedValue);
        StoreLE32(out, static_cast<uint32_t>(c.unsignedValue));
        break;
      case 8:
        EXPECT_EQ(LoadLE64(c.data), c.unsignedValue);
        EXPECT_EQ(LoadLEInt64(c.data), c.signedValue);
        StoreLE64(out, c.unsignedValue);
        break;
      default: break;
    }
    EXPECT_EQ(Hex(out, c.bytes), Hex(c.data, c.bytes));
  }
  // The third byte counts 256 and the last one 1: 0x01 * 256 + 0x80 = 256 + 128 = 384.
  const unsigned char png[4] = {0x00, 0x00, 0x01, 0x80};  // big-endian 384
  EXPECT_EQ(LoadBE32(png), 384u);
  // No alignment is needed: a value may start at any byte.
  const unsigned char odd[5] = {0xAA, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(LoadLE32(odd + 1), 0x12345678u);
}

// The values are exactly representable, so plain equality is right. As a single, -2.5 is -1.25 *
// 2^1: exponent 127 + 1 = 128 and the sign bit give 0xC0200000, stored as 00 00 20 C0.
TEST(ByteOrder, FloatsAreTheirBitsLowByteFirst) {
  // One row type serves both tables: singles fill only the first four bytes and keep their value
  // as a double, which holds every float exactly.
  struct Case {
    unsigned char data[8];
    double value;
  } singles[] = {{{0x00, 0x00, 0x80, 0x3F}, 1.0},
                 {{0x00, 0x00, 0x20, 0xC0}, -2.5},
                 {{0x00, 0x00, 0x80, 0x7F}, std::numeric_limits<double>::infinity()}},
    doubles[] = {{{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1.0},
                 {{0, 0, 0, 0, 0, 0, 0x04, 0xC0}, -2.5},
                 {{0, 0, 0, 0, 0x10, 0x76, 0xE6, 0x40}, 46000.5},
                 {{1, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<double>::denorm_min()}};
  unsigned char out[8];
  for (const Case& c : singles) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(LoadLEFloat32(c.data), static_cast<float>(c.value));
    StoreLEFloat32(out, static_cast<float>(c.value));
    EXPECT_EQ(Hex(out, 4), Hex(c.data, 4));
  }
  for (const Case& c : doubles) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(LoadLEFloat64(c.data), c.value);
    StoreLEFloat64(out, c.value);
    EXPECT_EQ(Hex(out, 8), Hex(c.data, 8));
  }
}

// The 80-bit extended format, through the routines the streams use and
// through the portable forms that hosts without that format take.
TEST(ByteOrder, ExtendedIsTheEightyBitFormatLowByteFirst) {
  const long double inf = std::numeric_limits<long double>::infinity();
  // Eight bytes of mantissa, its leading 1 stored explicitly, then sign and 15-bit exponent biased
  // by 16383. 10.0 is 1.25 * 2^3: mantissa 0xA000000000000000, exponent 16383 + 3 = 0x4002.
  struct Case {
    unsigned char data[10];
    long double value;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, 1.0L},
      {{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xBF}, -1.5L},
      {{0, 0, 0, 0, 0, 0, 0, 0xA0, 0x02, 0x40}, 10.0L},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, -0.0L},
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}, inf},
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}, -inf},
      // The smallest normal and the smallest denormal.
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}, std::ldexp(1.0L, -16382)},
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::ldexp(1.0L, -16382 - 63)},
      // All 64 mantissa bits.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}, std::numeric_limits<long double>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.data, 10));
    const long double back = LoadLEExtended80(c.data);
    EXPECT_EQ(back, c.value);
    // -0.0 == 0.0 holds, so only the sign bit shows whether the negative zero row came back right.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    unsigned char out[10];
    StoreLEExtended80(out, c.value);
    EXPECT_EQ(Hex(out, 10), Hex(c.data, 10));

    EXPECT_EQ(DecodeExtended80(LoadLE64(c.data), LoadLE16(c.data + 8)), c.value);
    uint64_t mantissa;
    uint16_t signExponent;
    EncodeExtended80(c.value, mantissa, signExponent);
    EXPECT_EQ(mantissa, LoadLE64(c.data));
    EXPECT_EQ(signExponent, LoadLE16(c.data + 8));
  }
  // A NaN is unequal even to itself, so it cannot be a table row. Its exponent is all ones like
  // infinity's, but a mantissa bit below the leading one is set: 0xC0 against 0x80.
  const unsigned char nan[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
  EXPECT_TRUE(std::isnan(LoadLEExtended80(nan)));
  EXPECT_TRUE(std::isnan(DecodeExtended80(LoadLE64(nan), LoadLE16(nan + 8))));
}

}  // namespace
