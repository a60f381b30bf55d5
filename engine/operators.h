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

// The same operations on a left operand held as a Value.
Value AddValues(const Value& left, const Value& right);
Value SubtractValues(const Value& left, const Value& right);

}  // namespace fennimarch
