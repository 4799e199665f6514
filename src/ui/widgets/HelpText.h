#pragma once

#include <QKeySequence>
#include <QString>

// A help text naming its keyboard shortcut after two spaces, in the form this desktop shows
// shortcuts: "Open a video (MP4, MOV) or an audio file  (Ctrl+O)".
QString helpText(const QString& text, const QKeySequence& shortcut);
