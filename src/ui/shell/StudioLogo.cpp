#include "ui/shell/StudioLogo.h"

#include "platform/ResourceFolder.h"

const std::optional<QPixmap>& studioLogo() {
    static const std::optional<QPixmap> logo = []() -> std::optional<QPixmap> {
        const std::optional<QString> folder = resourceFolder();
        if (!folder)
            return std::nullopt;
        QPixmap picture(*folder + QStringLiteral("/Quenmoor-Logo.png"));
        if (picture.isNull())
            return std::nullopt;
        return picture;
    }();
    return logo;
}
