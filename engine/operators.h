// The arithmetic operators and comparisons. Each reads its left operand in
// place, in the stored Value, when it runs; the right operand is a copy.
#pragma once

#include "grammar.h"
#include "value.h"
#include "variable_store.h"

namespace fennimarch {

Value Add(ValueRef left, const Value& right);
Value Subtract(ValueRef left, const Value& right);
Value Multiply(ValueRef left, const Value& right);
Value Divide(ValueRef left, const Value& right);

bool Greater(ValueRef left, const Value& right);
bool Less(ValueRef left, const Value& right);

// The same on both operands read in place, without copies.
Value AddStored(ValueRef left, ValueRef right);
bool EqualsStored(ValueRef left, ValueRef right);

// The same addition on a left operand held as a Value.
Value AddValues(const Value& left, const Value& right);

// The result of `op` on two numbers, in single precision; comparisons give
// 1 or 0.
[[gnu::always_inline]] inline float NumberOperation(NumberOperator op, float l, float r) {
    switch (op) {
        case NumberOperator::Add: return l + r;
        case NumberOperator::Multiply: return l * r;
        case NumberOperator::Subtract: return l - r;
        case NumberOperator::Divide: return l / r;
        case NumberOperator::Greater: return l > r ? 1.0f : 0.0f;
        case NumberOperator::Less: return l < r ? 1.0f : 0.0f;
        case NumberOperator::Equal: return l == r ? 1.0f : 0.0f;
        default: return l == r ? 0.0f : 1.0f;
    }
}

}  // namespace fennimarch
