/*
 * Runs the platform's save dialog and completes the returned path with an extension where it has
 * none of the offered ones.
 */
#include "ui/widgets/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

std::optional<QString> askWhereToSave(QWidget* parent, const QString& title, const QString& proposedPath,
                                      const QList<SaveFileType>& types) {
    QStringList filters;
    for (const SaveFileType& type : types)
        filters.append(type.filter);
    // Preselects the first kind, or an empty filter when the list is empty; the dialog then
    // overwrites it with the user's choice.
    QString chosenFilter = filters.value(0);
    QString path = QFileDialog::getSaveFileName(parent, title, proposedPath, filters.join(QStringLiteral(";;")),
                                                &chosenFilter);
    if (path.isEmpty())
        return std::nullopt;
    // Only the part after the last dot counts, in lower case: "Song.PNG" matches "png", while
    // "song.v2" matches no image kind and becomes "song.v2.png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool known = std::any_of(types.begin(), types.end(),
                                   [&](const SaveFileType& type) { return type.suffixes.contains(suffix); });
    if (!known) {
        for (const SaveFileType& type : types) {
            if (type.filter == chosenFilter && !type.suffixes.isEmpty())
                path += QLatin1Char('.') + type.suffixes.first();
        }
    }
    return path;
}
