/*
 * Lays out the row at the top of the window: the title on the left, the recent, YouTube and open
 * buttons on the right. A click does no work in this code; each button's signal is connected to a
 * member of the header itself. The model serves only to keep the open button disabled while it is
 * busy.
 */
#include "ui/WindowHeader.h"

#include "engine/TempoModel.h"
#include "ui/AppCommand.h"
#include "ui/AppTitle.h"
#include "ui/ButtonStyles.h"
#include "ui/HelpText.h"
#include "ui/RecentMenu.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton* headerButton(const QString& title, const QString& symbol, const QColor& iconColour,
                          const QString& help) {
    auto* button = new QPushButton(Symbols::icon(symbol, iconColour), title);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(help);
    // Tab still reaches the button, but a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    ButtonStyles::setControlSize(button, ControlSize::Large);
    return button;
}

} // namespace

WindowHeader::WindowHeader(TempoModel& model, RecentSessions& store, QWidget* parent)
    : QWidget(parent), m_recent(new RecentMenu(store)),
      m_youTube(headerButton(QStringLiteral("YouTube"), QStringLiteral("play.rectangle"),
                             Theme::primaryText(),
                             helpText(QStringLiteral("Search YouTube and download a video"),
                                      AppCommand(AppCommand::searchYouTube).shortcut()))),
      m_open(headerButton(QStringLiteral("Open Video…"), QStringLiteral("folder"), Qt::white,
                          helpText(QStringLiteral("Open a video (MP4, MOV) or an audio file"),
                                   AppCommand(AppCommand::openSong).shortcut()))) {
    ButtonStyles::setStyle(m_open, ButtonStyle::Prominent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(14);
    row->addWidget(new AppTitle);
    row->addSpacing(8);
    row->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_recent);
    buttons->addWidget(m_youTube);
    buttons->addWidget(m_open);
    row->addLayout(buttons);
    // The casts give the braced list a single element type; with pointers to different classes the
    // loop would not compile.
    for (QWidget* button :
         {static_cast<QWidget*>(m_recent), static_cast<QWidget*>(m_youTube), static_cast<QWidget*>(m_open)})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_recent, &RecentMenu::openRecent, this, &WindowHeader::openRecent);
    connect(m_youTube, &QPushButton::clicked, this, &WindowHeader::searchYouTube);
    connect(m_open, &QPushButton::clicked, this, &WindowHeader::openSong);
    // A signal says nothing about the state before it was connected, so the first value is read
    // here. Naming this as the context ends the connection when the header is destroyed.
    m_open->setEnabled(!model.busy());
    connect(&model, &TempoModel::busyChanged, this, [this, &model] { m_open->setEnabled(!model.busy()); });
}
