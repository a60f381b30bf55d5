/*
 * Most functions here pick one of two fixed colours by asking IsDarkPalette about the palette they
 * are given. RunSeparatorColour instead thins the palette's own text colour. Nothing is cached, so
 * a caller must ask again after the palette changes.
 */
#include "look/workbench_colours.h"

// Base is the background of text entry widgets; lightness runs from 0 to 255, so 128 splits it in
// the middle.
bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

QColor ErrorColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0x00, 0x00);
}

QColor ErrorLineBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(0x5a, 0x1e, 0x1e) : QColor(0xff, 0xdd, 0xdd);
}

QColor BreakpointColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(0xf0, 0x50, 0x50) : QColor(0xc8, 0x1e, 0x1e);
}

QColor StepTokenBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(0x6a, 0x5a, 0x10) : QColor(0xff, 0xe8, 0x60);
}

QColor MatchingBracketBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(0x2e, 0x5a, 0x3a) : QColor(0xc8, 0xf0, 0xc8);
}

QColor RunSeparatorColour(const QPalette& palette) {
    QColor colour = palette.color(QPalette::Text);
    // 90 of 255 is about 35% opaque, so the line stays fainter than the text on either kind of
    // palette.
    colour.setAlpha(90);
    return colour;
}

QTextCharFormat TokenFormat(fennimarch::TokenKind kind, const QPalette& palette) {
    using fennimarch::TokenKind;
    const bool dark = IsDarkPalette(palette);
    QTextCharFormat format;
    switch (kind) {
        case TokenKind::Keyword:
            format.setForeground(dark ? QColor(0x82, 0xaa, 0xff) : QColor(0x00, 0x33, 0xb3));
            format.setFontWeight(QFont::Bold);
            break;
        case TokenKind::BuiltinName:
            format.setForeground(dark ? QColor(0xc7, 0x92, 0xea) : QColor(0x87, 0x10, 0x94));
            break;
        case TokenKind::Number: format.setForeground(dark ? QColor(0xf7, 0x8c, 0x6c) : QColor(0x17, 0x50, 0xeb)); break;
        case TokenKind::Text: format.setForeground(dark ? QColor(0xc3, 0xe8, 0x8d) : QColor(0x06, 0x7d, 0x17)); break;
        case TokenKind::Comment:
            format.setForeground(dark ? QColor(0x8a, 0x8a, 0x8a) : QColor(0x8c, 0x8c, 0x8c));
            format.setFontItalic(true);
            break;
        case TokenKind::Unknown:
            // Sets no foreground, so the text keeps its usual colour and only the underline marks
            // it.
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(ErrorColour(palette));
            break;
        // With no default case, a compiler that warns about unhandled enumerators points out a
        // kind added later.
        case TokenKind::Name:
        case TokenKind::Operator: break;
    }
    return format;
}
