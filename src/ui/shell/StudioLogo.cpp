#include "ui/shell/StudioLogo.h"

#include "platform/ResourceFolder.h"

#include <QImageReader>

const std::optional<QPixmap>& studioLogo() {
    static const std::optional<QPixmap> logo = []() -> std::optional<QPixmap> {
        const std::optional<QString> folder = resourceFolder();
        if (!folder)
            return std::nullopt;
        QImageReader reader(*folder + QStringLiteral("/Quenmoor-Logo.png"), "png");
        // Read as the PNG it is, without first asking each picture plugin whether it can.
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (picture.isNull())
            return std::nullopt;
        return QPixmap::fromImage(picture);
    }();
    return logo;
}
