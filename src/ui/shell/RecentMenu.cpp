#include "ui/shell/RecentMenu.h"

#include "sessions/RecentSessions.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Symbols.h"

#include <QMenu>

RecentMenu::RecentMenu(RecentSessions& store, QWidget* parent) : QToolButton(parent), m_store(store) {
    setText(QStringLiteral("Recent"));
    setIcon(Symbols::icon(QStringLiteral("clock.arrow.circlepath"), Theme::primaryText()));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setToolTip(QStringLiteral("Reopen a recent video with all its settings"));
    setPopupMode(QToolButton::InstantPopup);
    setFixedWidth(96);
    setFocusPolicy(Qt::TabFocus);
    ButtonStyles::setStyle(this, ButtonStyle::Bordered);
    ButtonStyles::setControlSize(this, ControlSize::Large);
    setMenu(new QMenu(this));
    // The ages ("5 min ago") are made afresh each time the menu opens.
    connect(menu(), &QMenu::aboutToShow, this, &RecentMenu::rebuild);
    connect(&store, &RecentSessions::itemsChanged, this, &RecentMenu::rebuild);
    rebuild();
}

QString RecentMenu::itemText(const RecentSession& entry) {
    return entry.title + QStringLiteral("  —  ") + entry.summary() + QStringLiteral("  ·  ") + entry.when();
}

void RecentMenu::rebuild() {
    const QList<RecentSession>& items = m_store.items();
    setVisible(!items.isEmpty());
    menu()->clear();
    for (const RecentSession& entry : items.mid(0, maximumItems)) {
        // A menu takes "&" as the mark of a keyboard accelerator; titles keep theirs.
        QAction* item =
            menu()->addAction(QString(itemText(entry)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setEnabled(entry.canOpen());
        // Opening changes the list and so this menu; the menu finishes handling its click first.
        connect(item, &QAction::triggered, this, [this, entry] {
            QMetaObject::invokeMethod(
                this, [this, entry] { Q_EMIT openRecent(entry); }, Qt::QueuedConnection);
        });
    }
}
