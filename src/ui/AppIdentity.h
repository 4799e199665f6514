#pragma once

#include <QString>

// The application's display name and version as the window shows them.
namespace AppIdentity {

inline const QString name = QStringLiteral("Lorvane");
inline const QString version = QStringLiteral("1.0");

} // namespace AppIdentity
