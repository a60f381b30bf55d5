// Rule actions: the work each grammar rule does at the moment it is reduced.
#pragma once

#include "token.h"

namespace fennimarch {

// Runs the action of `rule`. `top` is the value slot on top of the stack
// ($n of an n-symbol rule; $0 of an empty rule), `result` is $$, preset to
// $1. Returns true when a while loop moved the scanner back for its next pass.
bool RuleAction(int rule, SemanticValue* top, SemanticValue& result);

using RuleActionFn = bool (*)(SemanticValue* top, SemanticValue& result);
extern const RuleActionFn RuleActions[42];

}  // namespace fennimarch
