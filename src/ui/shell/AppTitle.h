#pragma once

#include <QWidget>

// The header's title group on one text baseline: the app's symbol in the accent colour, its name
// and its version.
class AppTitle : public QWidget {
    Q_OBJECT

public:
    explicit AppTitle(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
