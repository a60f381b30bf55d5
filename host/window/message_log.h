// View > Messages: every status-line message of the session with its time,
// so that one that was cut or replaced can still be read whole.
#pragma once

#include "window/status_line.h"

class QWidget;

// A window over `parent` that follows `status` while it is open.
void ShowMessageLog(QWidget* parent, StatusLine* status);
