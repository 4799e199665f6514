#pragma once

#include <QWidget>

class QToolButton;

// A titled group whose content shows only while it is expanded; the title, with its chevron,
// expands and collapses it.
class DisclosureGroup : public QWidget {
    Q_OBJECT

public:
    DisclosureGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* titleButton() const { return m_title; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void showState(bool expanded);

    QToolButton* m_title;
    QWidget* m_content;
};
