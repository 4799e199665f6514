#pragma once

#include <QPixmap>

#include <optional>

// The studio's logo, "Quenmoor-Logo.png" in the resource folder, loaded on first use; absent when
// the file is missing or unreadable.
const std::optional<QPixmap>& studioLogo();
