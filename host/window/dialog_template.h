// The main dialog's layout, in dialog units (see dialog_units.h).
#pragma once

#include <QRect>
#include <QSize>

namespace dialog_template {

inline constexpr QSize kDialog{381, 291};
inline constexpr QRect kScriptBox{0, 0, 381, 149};
inline constexpr QRect kOutputBox{0, 152, 341, 138};
inline constexpr QRect kRunButton{341, 152, 40, 21};
inline constexpr QRect kCleanButton{341, 173, 40, 21};

// The layout was drawn for this face and size; dialog_font.h picks a
// replacement where it is missing.
inline constexpr int kFontPointSize = 9;

}  // namespace dialog_template
