/*
 * Holds the application's colours, along with the background gradient and the dark palette made
 * from them. The named colours are function-local statics: built on first call, shared afterwards,
 * and returned as references that stay valid while the program runs. The gradient and the palette
 * are built anew on each call, so a caller may change its copy.
 */
#include "ui/theme/Theme.h"

namespace Theme {

const QColor& accent() {
    static const QColor colour = QColor::fromRgbF(0.68f, 0.48f, 1.0f);
    return colour;
}

// The accent's own red, green and blue at 18 % opacity; the numbers are repeated, so a new accent
// has to be entered in both places.
const QColor& accentSoft() {
    static const QColor colour = QColor::fromRgbF(0.68f, 0.48f, 1.0f, 0.18f);
    return colour;
}

const QColor& waveform() {
    static const QColor colour = QColor::fromRgbF(0.65f, 0.46f, 1.0f);
    return colour;
}

// Translucent white lightens whatever lies beneath: a channel of 0.10 becomes 0.10 + 0.05 × 0.90 =
// 0.145. Panels therefore let the gradient show through.
const QColor& panelFill() {
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.05f);
    return colour;
}

const QColor& panelStroke() {
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.08f);
    return colour;
}

// Translucent black darkens in the same way: 65 % of the colour beneath remains, so 0.10 becomes
// 0.065.
const QColor& well() {
    static const QColor colour = QColor::fromRgbF(0, 0, 0, 0.35f);
    return colour;
}

const QColor& separator() {
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.1f);
    return colour;
}

// Opaque greys with a hint of the background's blue, so text keeps its contrast over the gradient.
const QColor& primaryText() {
    static const QColor colour(234, 234, 242);
    return colour;
}

const QColor& secondaryText() {
    static const QColor colour(160, 162, 180);
    return colour;
}

const QColor& tertiaryText() {
    static const QColor colour(108, 110, 128);
    return colour;
}

const QColor& green() {
    static const QColor colour(48, 209, 88);
    return colour;
}

const QColor& yellow() {
    static const QColor colour(255, 214, 10);
    return colour;
}

const QColor& orange() {
    static const QColor colour(255, 159, 10);
    return colour;
}

const QColor& red() {
    static const QColor colour(255, 69, 58);
    return colour;
}

const QColor& cyan() {
    static const QColor colour(100, 210, 255);
    return colour;
}

// Runs straight down from `top` to `bottom`, both y positions in the painter's coordinates. Beyond
// them the end colours continue. Areas painted in one coordinate system with the same two values
// join without a seam.
QLinearGradient background(qreal top, qreal bottom) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, QColor::fromRgbF(0.10f, 0.11f, 0.17f));
    gradient.setColorAt(1, QColor::fromRgbF(0.05f, 0.06f, 0.10f));
    return gradient;
}

// Roles set without a group apply to active, inactive and disabled widgets alike; the disabled
// exceptions come last.
QPalette darkPalette() {
    const QColor window = QColor::fromRgbF(0.08f, 0.09f, 0.14f);
    const QColor base = QColor::fromRgbF(0.06f, 0.065f, 0.105f);
    const QColor button = QColor::fromRgbF(0.15f, 0.16f, 0.22f);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, primaryText());
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(115));
    palette.setColor(QPalette::Text, primaryText());
    palette.setColor(QPalette::PlaceholderText, tertiaryText());
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, primaryText());
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent());
    palette.setColor(QPalette::LinkVisited, accent().darker(120));
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgbF(0.14f, 0.15f, 0.22f));
    palette.setColor(QPalette::ToolTipText, primaryText());
    // The bevel shades are derived from the button colour, so they follow it when it changes.
    palette.setColor(QPalette::Light, button.lighter(160));
    palette.setColor(QPalette::Midlight, button.lighter(130));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(170));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Has to follow the calls above, which also write the disabled group and would overwrite these
    // greys.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, tertiaryText());
    // A selection in a disabled widget turns grey-blue instead of accent: the button's brightness
    // of 0.22 times 1.4 is about 0.31.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button.lighter(140));
    return palette;
}

} // namespace Theme
