#pragma once

#include <QSlider>

// A horizontal slider of the editor that announces the text shown beside it ("4.0×", "80%")
// as its accessible value instead of its position.
class WaveformSlider : public QSlider {
    Q_OBJECT

public:
    explicit WaveformSlider(QWidget* parent = nullptr);

    const QString& valueText() const { return m_valueText; }
    void setValueText(const QString& text);

private:
    QString m_valueText;
};
