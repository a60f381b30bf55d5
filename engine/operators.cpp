#include "operators.h"

#include "memory_account.h"
#include "output.h"

namespace fennimarch {
namespace {

Value Failed(const char* message) {
    ReportError(message);
    return Value::FromNumber(0.0f);
}

// Joins two texts; a number on either side is first formatted as "%g".
Value Concatenate(const Value& left, const Value& right) {
    Text leftText = IsString(left) ? left.text : NumberToText(left.number);
    if (!IsString(left) && !ChargeMemory(Text::HeldBytes(leftText.size()))) return Value::FromNumber(0.0f);
    char number[kNumberTextSize];
    std::string_view tail;
    if (IsString(right)) {
        tail = right.text.view();
    } else {
        tail = std::string_view(number, static_cast<std::size_t>(FormatNumber(right.number, number)));
    }
    // Charge the worst case first, so that a text too long for the ceiling
    // is never allocated.
    if (!ChargeMemory(leftText.size() + tail.size())) return Value::FromNumber(0.0f);
    std::size_t growth = 0;
    Text joined = leftText.Append(tail, growth);
    CreditMemory(leftText.size() + tail.size());
    ChargeMemory(growth);
    return Value::FromText(std::move(joined));
}

}  // namespace

Value AddValues(const Value& left, const Value& right) {
    if (left.type == ValueType::None || right.type == ValueType::None) return Failed("unvailable operate+\r\n");
    if (IsNumber(left) && IsNumber(right)) return Value::FromNumber(left.number + right.number);
    return Concatenate(left, right);
}

Value Add(ValueRef left, const Value& right) {
    if (LoadType(left) == ValueType::Number && IsNumber(right)) return Value::FromNumber(LoadNumber(left) + right.number);
    return AddValues(LoadValue(left), right);
}

Value Subtract(ValueRef left, const Value& right) {
    if (LoadType(left) != ValueType::Number || !IsNumber(right)) return Failed("unvailable operate-\r\n");
    return Value::FromNumber(LoadNumber(left) - right.number);
}

Value Multiply(ValueRef left, const Value& right) {
    if (LoadType(left) != ValueType::Number || !IsNumber(right)) return Failed("unvailable operate*\r\n");
    return Value::FromNumber(LoadNumber(left) * right.number);
}

Value Divide(ValueRef left, const Value& right) {
    if (LoadType(left) != ValueType::Number || !IsNumber(right)) return Failed("unvailable operate/\r\n");
    return Value::FromNumber(LoadNumber(left) / right.number);
}

// Comparisons with NaN are false, as IEEE 754 orders numbers.
bool Greater(ValueRef left, const Value& right) {
    return LoadType(left) == ValueType::Number && IsNumber(right) && LoadNumber(left) > right.number;
}

bool Less(ValueRef left, const Value& right) {
    return LoadType(left) == ValueType::Number && IsNumber(right) && LoadNumber(left) < right.number;
}

bool Equals(ValueRef left, const Value& right) {
    ValueType type = LoadType(left);
    if (type != right.type) return false;
    if (type == ValueType::Number) return LoadNumber(left) == right.number;
    if (type == ValueType::String) return LoadValue(left).text.view() == right.text.view();
    return false;
}

}  // namespace fennimarch
