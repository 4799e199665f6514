#pragma once

#include <QWidget>

// A panel's title row: its symbol in the accent colour, the title, then optional trailing content
// at the right end.
class PanelHeader : public QWidget {
    Q_OBJECT

public:
    PanelHeader(const QString& title, const QString& systemImage, QWidget* trailing = nullptr,
                QWidget* parent = nullptr);
};
