#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// A kind of file a save dialog offers: its filter, e.g. "PNG image (*.png)", and the extensions
// that count as it (lower case), the first of which a name typed without one gets.
struct SaveFileType {
    QString filter;
    QStringList suffixes;
};

// Asks where to save, proposing `proposedPath`. A name typed without the extension of any offered
// kind gets the first extension of the kind chosen in the dialog. Nothing when the user cancels.
std::optional<QString> askWhereToSave(QWidget* parent, const QString& title, const QString& proposedPath,
                                      const QList<SaveFileType>& types);
