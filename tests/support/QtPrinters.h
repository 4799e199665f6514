#pragma once

// Lets GoogleTest print Qt values readably in failure messages. Included into every test.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

// Lets test messages stream Qt texts: EXPECT_TRUE(ok) << model.status();
inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }
