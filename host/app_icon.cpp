#include "app_icon.h"

#include <QString>

// The images live in a static library, whose resources are registered only
// when something asks for them by name.
static void RegisterIconResources() { Q_INIT_RESOURCE(brindlecombe); }

QIcon LoadAppIcon() {
    RegisterIconResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/brindlecombe-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/brindlecombe-16.png"), QSize(16, 16));
    return icon;
}
