#include "input_completeness.h"

#include "fennimarch.hpp"

InputState InputCompleteness::Add(std::string_view piece) {
    const std::size_t base = length_;
    length_ += piece.size();
    std::size_t from = 0;
    if (inText_) {
        // Only the closing quote matters until it comes.
        std::size_t close = piece.find('"');
        if (close == std::string_view::npos) return State();
        inText_ = false;
        from = close + 1;
    }
    std::string_view rest = piece.substr(from);
    const std::vector<fennimarch::TokenSpan> tokens = fennimarch::Tokenize(rest);
    tokensScanned_ += tokens.size();
    for (const fennimarch::TokenSpan& token : tokens) {
        if (token.kind == fennimarch::TokenKind::Comment) continue;
        any_ = true;
        std::string_view text = rest.substr(token.start, token.length);
        // A double quote without its partner in this piece opens a literal
        // that runs on into the next pieces; the tokens after it are text.
        bool opensText = token.kind == fennimarch::TokenKind::Unknown && text == "\"";
        Take(opensText ? std::string_view("\"\"") : text, token.kind == fennimarch::TokenKind::Keyword);
        if (opensText) {
            inText_ = true;
            break;
        }
        NoteCompleteness(base + from + token.start + token.length);
    }
    return State();
}

InputState InputCompleteness::State() const {
    if (!any_) return InputState::Empty;
    if (hopeless_) return InputState::Complete;
    if (inText_ || parentheses_ != 0 || awaitingParenthesis_ || !statementEnded_ || conditionsAndBlocks_ > 0)
        return InputState::Incomplete;
    return thenParts_ > 0 ? InputState::OpenToElse : InputState::Complete;
}

void InputCompleteness::Take(std::string_view token, bool keyword) {
    if (hopeless_) return;
    if (awaitingParenthesis_) {
        awaitingParenthesis_ = false;
        if (token != "(") {
            hopeless_ = true;
        } else {
            ++parentheses_;
        }
        return;
    }
    const bool isElse = keyword && token == "else";
    if (isElse) {
        if (!statementEnded_) {
            hopeless_ = true;
            return;
        }
        // It joins the innermost if whose then-part has just ended; the
        // loop bodies and else parts that ended with that part end here.
        while (!open_.empty() && (open_.back().frame == Frame::LoopBody || open_.back().frame == Frame::IfElse)) Pop();
        if (open_.empty() || open_.back().frame != Frame::IfThen) {
            hopeless_ = true;
            return;
        }
        Pop();
        Push(Frame::IfElse);
        statementEnded_ = false;
        return;
    }
    if (statementEnded_) EndStatements();

    const int depth = open_.empty() ? 0 : open_.back().parentheses;
    if (keyword && (token == "if" || token == "while")) {
        Push(Frame::Condition, token == "if");
        awaitingParenthesis_ = true;
    } else if (token == "(") {
        ++parentheses_;
    } else if (token == ")") {
        if (--parentheses_ < 0) {
            hopeless_ = true;
        } else if (!open_.empty() && open_.back().frame == Frame::Condition &&
                   open_.back().parentheses == parentheses_) {
            bool isIf = open_.back().isIf;
            Pop();
            Push(isIf ? Frame::IfThen : Frame::LoopBody);
        }
    } else if (token == ";" && parentheses_ == depth) {
        statementEnded_ = true;
    } else if (token == "{") {
        Push(Frame::Block);
    } else if (token == "}") {
        // Every statement inside has ended (EndStatements above), so the
        // block is what is open, at the depth it opened at.
        if (open_.empty() || open_.back().frame != Frame::Block || open_.back().parentheses != parentheses_) {
            hopeless_ = true;
        } else {
            Pop();
            statementEnded_ = true;
        }
    }
}

void InputCompleteness::Push(Frame frame, bool isIf) {
    open_.push_back({frame, isIf, parentheses_});
    if (frame == Frame::Block || frame == Frame::Condition) ++conditionsAndBlocks_;
    if (frame == Frame::IfThen) ++thenParts_;
}

void InputCompleteness::Pop() {
    Frame frame = open_.back().frame;
    open_.pop_back();
    if (frame == Frame::Block || frame == Frame::Condition) --conditionsAndBlocks_;
    if (frame == Frame::IfThen) --thenParts_;
}

// No else followed: the statement that ended ends the bodies it closes.
void InputCompleteness::EndStatements() {
    while (!open_.empty() && open_.back().frame != Frame::Block && open_.back().frame != Frame::Condition) Pop();
    statementEnded_ = false;
}

void InputCompleteness::NoteCompleteness(std::size_t end) {
    if (!hopeless_ && !inText_ && statementEnded_ && parentheses_ == 0 && conditionsAndBlocks_ == 0)
        completeLength_ = end;
}

InputState ClassifyInput(std::string_view text) {
    InputCompleteness completeness;
    return completeness.Add(text);
}
