#include "ui/controls/TargetBPMField.h"

#include "engine/TempoModel.h"

#include <QLocale>

#include <cmath>

TargetBPMField::TargetBPMField(TempoModel& model, QWidget* parent) : QLineEdit(parent), m_model(model) {
    setPlaceholderText(QStringLiteral("Target BPM"));
    setAccessibleName(QStringLiteral("Target BPM"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFixedWidth(66);
    // A file dropped here opens like one dropped anywhere else on the window.
    setAcceptDrops(false);
    showModelValue();
    connect(&model, &TempoModel::targetBPMChanged, this, &TargetBPMField::showModelValue);
    connect(this, &QLineEdit::editingFinished, this, &TargetBPMField::commit);
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

void TargetBPMField::showModelValue() {
    // What the user is typing stays until it is committed.
    if (isModified())
        return;
    setText(QLocale().toString(m_model.targetBPM(), 'f', 1));
}

void TargetBPMField::commit() {
    if (!isModified())
        return;
    bool parsed = false;
    double value = QLocale().toDouble(text().trimmed(), &parsed);
    // A point is taken as the decimal separator too, as many people type it whatever their locale.
    if (!parsed)
        value = QLocale::c().toDouble(text().trimmed(), &parsed);
    setModified(false);
    if (parsed && std::isfinite(value))
        m_model.setTargetBPM(value);
    showModelValue();
}
