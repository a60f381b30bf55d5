#include "operators.h"

#include "memory_account.h"
#include "output.h"
#include "text_steps.h"
#include "variable_access.h"

namespace fennimarch {
namespace {

Value Failed(const char* message) {
    ReportError(message);
    return Value::FromNumber(0.0f);
}

// A text followed by `tail`.
Value Join(const Text& head, std::string_view tail) {
    std::size_t growth = 0;
    // A text held in place takes nothing from the heap.
    if (head.size() + tail.size() <= Text::kSmall) return Value::FromText(*head.Append(tail, growth));
    // Charge the worst case first, so that a text too long for the ceiling
    // is never allocated.
    if (!ChargeMemory(head.size() + tail.size())) return Value::FromNumber(0.0f);
    std::optional<Text> joined = head.Append(tail, growth);
    CreditMemory(head.size() + tail.size());
    // A stop during a long copy ends the run, as the ceiling does.
    if (!joined) return Value::FromNumber(0.0f);
    ChargeMemory(growth);
    return Value::FromText(std::move(*joined));
}

// Joins two texts; a number on either side (its text null) is first
// formatted as "%g".
Value Concatenate(const Text* leftText, float leftNumber, const Text* rightText, float rightNumber) {
    // Declared out here because leftText may point to it until Join returns.
    Text formatted;
    if (leftText == nullptr) {
        formatted = NumberToText(leftNumber);
        const std::size_t held = Text::HeldBytes(formatted.size());
        if (held != 0 && !ChargeMemory(held)) return Value::FromNumber(0.0f);
        leftText = &formatted;
    }
    // Outlives the branch below, since tail may still view these bytes while Join reads them.
    char number[kNumberTextSize];
    std::string_view tail;
    if (rightText != nullptr) {
        tail = rightText->view();
    } else {
        tail = std::string_view(number, static_cast<std::size_t>(FormatNumber(rightNumber, number)));
    }
    return Join(*leftText, tail);
}

// Null tells Concatenate to use the number passed beside it; with a text, that number is ignored.
const Text* TextOf(const Value& v) { return IsString(v) ? &v.text : nullptr; }

// Texts are equal when their bytes are; a text is equal to itself at once.
bool SameText(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    return left.data() == right.data() || EqualInSteps(left, right);
}

}  // namespace

// None is refused first, so past the number case at least one side is a text: "a" + 1.5 gives
// "a1.5", and 2 + "x" gives "2x".
Value AddValues(const Value& left, const Value& right) {
    if (left.type == ValueType::None || right.type == ValueType::None) return Failed("unvailable operate+\r\n");
    if (IsNumber(left) && IsNumber(right)) return Value::FromNumber(left.number + right.number);
    return Concatenate(TextOf(left), left.number, TextOf(right), right.number);
}

Value AddStored(ValueRef left, ValueRef right) {
    StoredNumber l = PeekStored(left);
    StoredNumber r = PeekStored(right);
    if (l.type == ValueType::None || r.type == ValueType::None) return Failed("unvailable operate+\r\n");
    if (l.type == ValueType::Number && r.type == ValueType::Number) return Value::FromNumber(l.number + r.number);
    const Text* leftText = l.type == ValueType::String ? PeekText(left) : nullptr;
    const Text* rightText = r.type == ValueType::String ? PeekText(right) : nullptr;
    return Concatenate(leftText, l.number, rightText, r.number);
}

Value Add(ValueRef left, const Value& right) {
    if (LoadType(left) == ValueType::Number && IsNumber(right))
        return Value::FromNumber(LoadNumber(left) + right.number);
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
    // A zero divisor reports no error: under IEEE 754, 1 / 0 gives infinity and 0 / 0 gives NaN.
    return Value::FromNumber(LoadNumber(left) / right.number);
}

// Comparisons with NaN are false, as IEEE 754 orders numbers.
bool Greater(ValueRef left, const Value& right) {
    return LoadType(left) == ValueType::Number && IsNumber(right) && LoadNumber(left) > right.number;
}

// A text or None on either side gives false silently, so Less and Greater can both be false for
// one pair.
bool Less(ValueRef left, const Value& right) {
    return LoadType(left) == ValueType::Number && IsNumber(right) && LoadNumber(left) < right.number;
}

bool EqualsStored(ValueRef left, ValueRef right) {
    StoredNumber l = PeekStored(left);
    StoredNumber r = PeekStored(right);
    // Nothing is converted here: the number 1 and the text "1" are unequal.
    if (l.type != r.type) return false;
    if (l.type == ValueType::Number) return l.number == r.number;
    if (l.type == ValueType::String) return SameText(PeekText(left)->view(), PeekText(right)->view());
    // Two None values end up here and are not equal.
    return false;
}

}  // namespace fennimarch
