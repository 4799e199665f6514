/*
 * Appends the shortcut in brackets; an empty one leaves them bare.
 */
#include "ui/widgets/HelpText.h"

QString helpText(const QString& text, const QKeySequence& shortcut) {
    return text + QStringLiteral("  (") + shortcut.toString(QKeySequence::NativeText) + QLatin1Char(')');
}
