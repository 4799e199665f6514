/*
 * Turns the colours of Theme into one style sheet and installs it on the application with the
 * style, palette and font it builds on. The rules are fixed text with named placeholders, and
 * appStyleSheet swaps each placeholder for a colour written out by css. Widgets pick their variant
 * through the dynamic properties buttonStyle and controlSize, which the selectors match by exact
 * text. applyAppStyle is the entry point that puts the parts in place, base style first and sheet
 * last. Nothing is cached, so each call builds the sheet anew.
 */
#include "ui/theme/AppStyleSheet.h"

#include "ui/theme/DeferredStandardIconStyle.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"

#include <QApplication>
#include <QColor>
#include <QStyleFactory>

namespace {

// Writes a colour as style sheet text with alpha as a fraction of 1, so an opaque colour ends in
// 1.000 and one at 35 % in 0.350.
QString css(const QColor& colour) {
    // Plain markers such as %4 format numbers in the C locale whatever the user's language; a
    // decimal comma in the alpha would read as a fifth component.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

// Takes the colour by value, so the theme's shared colour passed in keeps its own alpha. The alpha
// runs from 0 to 1.
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// Placeholders such as @accent@ stand for the theme's colours.
const char* const styleTemplate = R"(
QToolTip {
    color: @primary@; background-color: @tooltip@;
    border: 1px solid rgba(255, 255, 255, 0.14); border-radius: 6px; padding: 4px 6px;
}

QPushButton, QToolButton[buttonStyle="bordered"] {
    color: @primary@; background-color: rgba(255, 255, 255, 0.09);
    border: 1px solid rgba(255, 255, 255, 0.12); border-radius: 6px;
    padding: 4px 12px; min-height: 18px;
}
QPushButton:hover, QToolButton[buttonStyle="bordered"]:hover { background-color: rgba(255, 255, 255, 0.13); }
QPushButton:pressed, QToolButton[buttonStyle="bordered"]:pressed { background-color: rgba(255, 255, 255, 0.19); }
QPushButton:disabled, QToolButton[buttonStyle="bordered"]:disabled {
    color: @tertiary@; background-color: rgba(255, 255, 255, 0.04); border-color: rgba(255, 255, 255, 0.06);
}
QPushButton:checked { color: white; background-color: @accent@; border-color: @accentLight@; }
QPushButton:checked:hover { background-color: @accentLight@; }
QPushButton:checked:disabled { color: rgba(255, 255, 255, 0.5); background-color: @accentFaint@; }

QPushButton[buttonStyle="prominent"] {
    color: white; font-weight: bold; background-color: @accent@; border: 1px solid rgba(255, 255, 255, 0.18);
}
QPushButton[buttonStyle="prominent"]:hover { background-color: @accentLight@; }
QPushButton[buttonStyle="prominent"]:pressed { background-color: @accentDark@; }
QPushButton[buttonStyle="prominent"]:disabled {
    color: rgba(255, 255, 255, 0.5); background-color: @accentFaint@; border-color: rgba(255, 255, 255, 0.08);
}

QPushButton[buttonStyle="prominentDark"] {
    color: white; background-color: rgba(0, 0, 0, 0.6); border: 1px solid rgba(255, 255, 255, 0.14);
}
QPushButton[buttonStyle="prominentDark"]:hover { background-color: rgba(30, 30, 36, 0.75); }
QPushButton[buttonStyle="prominentDark"]:pressed { background-color: rgba(0, 0, 0, 0.8); }
QPushButton[buttonStyle="prominentDark"]:disabled { color: rgba(255, 255, 255, 0.35); background-color: rgba(0, 0, 0, 0.35); }

QPushButton[buttonStyle="borderless"], QToolButton[buttonStyle="borderless"] {
    background-color: transparent; border: none; padding: 2px; min-height: 0px;
}
QPushButton[buttonStyle="borderless"]:hover, QToolButton[buttonStyle="borderless"]:hover {
    background-color: rgba(255, 255, 255, 0.08); border-radius: 4px;
}

QPushButton[controlSize="small"], QToolButton[controlSize="small"] {
    font-size: 11px; padding: 2px 8px; border-radius: 5px; min-height: 16px;
}
QPushButton[controlSize="large"], QToolButton[controlSize="large"] {
    padding: 6px 14px; border-radius: 7px; min-height: 20px;
}

QToolButton[buttonStyle="bordered"]::menu-indicator { image: none; width: 0px; }

QLineEdit {
    color: @primary@; background-color: rgba(0, 0, 0, 0.28);
    border: 1px solid rgba(255, 255, 255, 0.14); border-radius: 5px; padding: 2px 6px;
    selection-background-color: @accent@; selection-color: white;
}
QLineEdit:focus { border: 1px solid @accent@; }
QLineEdit:disabled { color: @tertiary@; }

QSlider { min-height: 20px; }
QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 0.14); border-radius: 2px; }
QSlider::sub-page:horizontal { background: @accent@; border-radius: 2px; }
QSlider::sub-page:horizontal:disabled { background: rgba(255, 255, 255, 0.22); }
QSlider::handle:horizontal {
    width: 16px; height: 16px; margin: -6px 0px; border-radius: 8px;
    background: #f4f4f8; border: 1px solid rgba(0, 0, 0, 0.35);
}
QSlider::handle:horizontal:hover { background: white; }
QSlider::handle:horizontal:focus { width: 12px; height: 12px; border: 3px solid @accent@; }
QSlider::handle:horizontal:disabled { background: #7c7e8c; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 1px 2px 1px; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.18); border-radius: 4px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 0.30); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }

QMenuBar { background-color: @menuBar@; color: @primary@; padding: 2px 6px; }
QMenuBar::item { background: transparent; padding: 4px 10px; border-radius: 5px; }
QMenuBar::item:selected { background-color: rgba(255, 255, 255, 0.10); }
QMenu {
    color: @primary@; background-color: @menu@;
    border: 1px solid rgba(255, 255, 255, 0.12); border-radius: 8px; padding: 5px;
}
QMenu::item { padding: 5px 28px 5px 12px; border-radius: 5px; }
QMenu::item:selected { color: white; background-color: @accent@; }
QMenu::item:disabled { color: @tertiary@; background-color: transparent; }
QMenu::separator { height: 1px; background: rgba(255, 255, 255, 0.10); margin: 4px 8px; }
)";

} // namespace

// Every placeholder used in the template needs its replacement here, as one left over stays in the
// sheet as text that is no colour.
QString appStyleSheet() {
    const QColor& accent = Theme::accent();
    QString sheet = QString::fromUtf8(styleTemplate);
    // Both @ signs belong to the name, so this does not touch @accentLight@ or @accentDark@ and
    // the replacements can stand in any order.
    sheet.replace(QLatin1String("@accent@"), css(accent));
    // The factors are percentages of the colour's HSV value: 112 multiplies it by 1.12, so 200
    // becomes 224, while 115 below divides by 1.15, so 230 becomes 200.
    sheet.replace(QLatin1String("@accentLight@"), css(accent.lighter(112)));
    sheet.replace(QLatin1String("@accentDark@"), css(accent.darker(115)));
    // Fills checked and prominent buttons while disabled, letting what lies behind them show
    // through.
    sheet.replace(QLatin1String("@accentFaint@"), css(withAlpha(accent, 0.35)));
    sheet.replace(QLatin1String("@primary@"), css(Theme::primaryText()));
    sheet.replace(QLatin1String("@tertiary@"), css(Theme::tertiaryText()));
    // Taken from the palette, so tooltips keep the same base colour in the sheet and in the
    // palette.
    sheet.replace(QLatin1String("@tooltip@"), css(Theme::darkPalette().color(QPalette::ToolTipBase)));
    sheet.replace(QLatin1String("@menu@"), css(QColor::fromRgbF(0.12f, 0.13f, 0.19f)));
    // The gradient's first stop is its colour at the top edge, so the menu bar matches the top of
    // the window's background.
    sheet.replace(QLatin1String("@menuBar@"), css(Theme::background(0, 1).stops().first().second));
    return sheet;
}

// The application takes ownership of the style, and the proxy of the Fusion style inside it, so
// neither is deleted here.
void applyAppStyle(QApplication& application) {
    application.setStyle(new DeferredStandardIconStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // The sheet has no rules for check boxes or combo boxes, so Fusion draws those from this
    // palette.
    application.setPalette(Theme::darkPalette());
    // The sheet changes the font size only for small buttons, to 11 pixels; other widgets keep
    // this 13 unless they set their own.
    application.setFont(Fonts::system(13));
    application.setStyleSheet(appStyleSheet());
}
