/*
 * Puts together the paths of the state folder and the settings file without creating either.
 */
#include "files/host_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString kAppDirectory = QStringLiteral("brindlecombe");

}  // namespace

QString StateDirectory() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value would point somewhere else with each working directory, so it is treated
    // like an unset one.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return base + u'/' + kAppDirectory;
}

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kAppDirectory +
           QStringLiteral("/brindlecombe.conf");
}
