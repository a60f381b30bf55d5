// Points the XDG state and config directories at a fresh temporary folder,
// so that what the dialog keeps between sessions never touches the user's.
// Call it before the application object is created.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

inline std::unique_ptr<QTemporaryDir> UseTemporaryXdgDirectories() {
    auto root = std::make_unique<QTemporaryDir>();
    qputenv("XDG_STATE_HOME", (root->path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root->path() + QStringLiteral("/config")).toLocal8Bit());
    return root;
}
