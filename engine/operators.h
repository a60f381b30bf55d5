// The arithmetic operators and comparisons. Each reads its left operand in
// place, in the stored Value, when it runs; the right operand is a copy.
#pragma once

#include "value.h"
#include "variable_store.h"

namespace fennimarch {

Value Add(ValueRef left, const Value& right);
Value Subtract(ValueRef left, const Value& right);
Value Multiply(ValueRef left, const Value& right);
Value Divide(ValueRef left, const Value& right);

bool Greater(ValueRef left, const Value& right);
bool Less(ValueRef left, const Value& right);
bool Equals(ValueRef left, const Value& right);

// The same addition on a left operand held as a Value.
Value AddValues(const Value& left, const Value& right);

// The result of the arithmetic or comparison rule `rule` (24 to 29, 32, 33)
// on two numbers, in single precision; comparisons give 1 or 0.
inline float NumberOperation(int rule, float l, float r) {
    switch (rule) {
        case 24: return l + r;
        case 25: return l * r;
        case 26: return l - r;
        case 27: return l / r;
        case 28: return l > r ? 1.0f : 0.0f;
        case 29: return l < r ? 1.0f : 0.0f;
        case 32: return l == r ? 1.0f : 0.0f;
        default: return l == r ? 0.0f : 1.0f;
    }
}

}  // namespace fennimarch
