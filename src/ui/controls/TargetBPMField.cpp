#include "ui/controls/TargetBPMField.h"

#include "engine/TempoModel.h"

#include <QKeyEvent>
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
    connect(&model, &TempoModel::targetBPMChanged, this, [this] {
        // Another control set the tempo: that is what plays now, so it replaces what was typed.
        setModified(false);
        showModelValue();
    });
    connect(this, &QLineEdit::editingFinished, this, &TargetBPMField::commit);
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

void TargetBPMField::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && event->key() == Qt::Key_Escape) {
        setModified(false);
        showModelValue();
        clearFocus();
        return;
    }
    // A tempo has no spaces: the space bar finishes the typing, and the next press plays or pauses.
    if (plain && event->key() == Qt::Key_Space) {
        commit();
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TargetBPMField::showModelValue() {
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
