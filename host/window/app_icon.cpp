#include "window/app_icon.h"

#include <QString>

// The images live in a static library, whose resources are registered only
// when something asks for them by name.
static void RegisterIconResources() { Q_INIT_RESOURCE(brindlecombe); }

QIcon LoadAppIcon() {
    RegisterIconResources();
    QIcon icon;
    for (const int size : {32, 16, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/brindlecombe-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
