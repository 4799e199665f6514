/*
 * Lays out a panel's title row from left to right: symbol, title, flexible gap and, if given, a
 * trailing widget.
 */
#include "ui/widgets/PanelHeader.h"

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>

PanelHeader::PanelHeader(const QString& title, const QString& systemImage, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(systemImage, Fonts::headline().pixelSize(), Theme::accent()));
    row->addWidget(textLabel(title, Fonts::headline(), Theme::primaryText()));
    // A fixed gap of 8 remains even when the stretch after it has shrunk to nothing.
    row->addSpacing(8);
    row->addStretch(1);
    // Null means no trailing content; otherwise the layout makes the widget a child of this
    // header.
    if (trailing)
        row->addWidget(trailing);
}
