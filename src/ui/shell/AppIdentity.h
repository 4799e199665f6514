#pragma once

#include <QString>

// The application's display name and version as the window shows them.
namespace AppIdentity {

inline const QString name = QStringLiteral("Lorvane");
inline const QString version = QStringLiteral(LORVANE_VERSION);
// Names the desktop entry, the AppStream description and the icon.
inline const QString appId = QStringLiteral("app.lorvane.Lorvane");

} // namespace AppIdentity
