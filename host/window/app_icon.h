// The application icon: a 32x32 and a 16x16 image, 16 colours each, and
// larger ones (48 to 256 pixels) for task bars and launchers.
#pragma once

#include <QIcon>

QIcon LoadAppIcon();
