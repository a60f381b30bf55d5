// Value: the one datum of the script language, and its conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "text.h"

namespace fennimarch {

enum class ValueType : std::int32_t { None = 0, Number = 1, String = 2 };

// Only `type` says which field is the content; the number of a value that
// is not a Number is 0, and the text of a value that is not a String is
// empty.
struct Value {
    ValueType type = ValueType::None;
    float number = 0.0f;
    Text text;

    static Value FromNumber(float n) { return Value{ValueType::Number, n, Text()}; }
    static Value FromText(Text t) { return Value{ValueType::String, 0.0f, std::move(t)}; }
    static Value FromText(std::string_view bytes) { return FromText(Text(bytes)); }
};

inline bool IsNumber(const Value& v) { return v.type == ValueType::Number; }
inline bool IsString(const Value& v) { return v.type == ValueType::String; }
// The truth test: only a nonzero Number is true; NaN and both zeros are
// false. Less or greater than zero says just that in one quiet comparison.
inline bool IsTrueNumber(float n) { return std::islessgreater(n, 0.0f); }
inline bool IsTrue(const Value& v) { return v.type == ValueType::Number && IsTrueNumber(v.number); }

// Longest "%g" text of a float, with room to spare.
constexpr int kNumberTextSize = 100;

// "%g" of the float widened to double; writes into `out` (kNumberTextSize
// bytes) and returns the length.
int FormatNumber(float n, char* out);
Text NumberToText(float n);

// Decimal text to double (leading white space skipped, reading stops at the
// first byte that does not fit), rounded to float.
float TextToNumber(std::string_view text);

// The coercing assignment: a target that holds a Number or a String keeps
// that type for good, and later sources are converted into it. A None
// source reports "unvailable varible" and leaves the target unchanged.
void Assign(Value& target, const Value& source);

}  // namespace fennimarch
