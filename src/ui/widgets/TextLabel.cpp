#include "ui/widgets/TextLabel.h"

#include <QLabel>

QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QString readableToolTip(const QString& text) {
    if (text.isEmpty())
        return QString();
    // Only rich text wraps in a tooltip, so the text is written as rich text that reads as the
    // plain one: markup escaped, runs of spaces ("Zoom in  (Ctrl+=)") and line breaks kept.
    QString rich = text.toHtmlEscaped();
    rich.remove(QLatin1Char('\r'));
    rich.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
    rich.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + rich + QStringLiteral("</qt>");
}
