#pragma once

#include "sessions/RecentSession.h"

#include <QToolButton>

class RecentSessions;

// The header's "Recent" menu: the newest 12 remembered songs with their settings and age;
// songs whose file is gone are listed but disabled. Hidden while the list is empty.
class RecentMenu : public QToolButton {
    Q_OBJECT

public:
    static constexpr int maximumItems = 12;

    explicit RecentMenu(RecentSessions& store, QWidget* parent = nullptr);

    // An item's text: title, settings and age.
    static QString itemText(const RecentSession& entry);

Q_SIGNALS:
    void openRecent(const RecentSession& entry);

private:
    void rebuild();

    RecentSessions& m_store;
};
