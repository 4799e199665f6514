#pragma once

#include "sessions/RecentSession.h"

#include <QAbstractButton>

class QToolButton;

// One remembered song on the start screen: its kind, title, settings and age, and a small button
// that removes it from the list. The whole row is one button that reopens the song; a song whose
// file is gone is drawn faded but still answers a click (with the reason it cannot open).
class RecentRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit RecentRow(const RecentSession& entry, QWidget* parent = nullptr);

    const RecentSession& entry() const { return m_entry; }
    QToolButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeRequested(const RecentSession& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    RecentSession m_entry;
    QToolButton* m_remove;
};
