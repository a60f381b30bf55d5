// The application icon: a 32x32 and a 16x16 image, 16 colours each.
#pragma once

#include <QIcon>

QIcon LoadAppIcon();
