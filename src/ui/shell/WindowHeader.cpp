/*
 * Lays out the title on the left and three controls on the right, and passes their clicks on as
 * the header's own signals, so the owner decides what they do. The model is used for one thing:
 * "Open Video…" is disabled while it is busy, whereas the other two stay usable.
 */
#include "ui/shell/WindowHeader.h"

#include "engine/TempoModel.h"
#include "ui/shell/AppTitle.h"
#include "ui/shell/RecentMenu.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/HelpText.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The button has no parent yet; the nested layout gives it to the header. TabFocus keeps a click
// from moving the keyboard focus, and with it typed keys, to the button.
QPushButton* headerButton(const QString& title, const QString& symbol, const QColor& iconColour,
                          const QString& help) {
    auto* button = new QPushButton(Symbols::icon(symbol, iconColour), title);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(help);
    button->setFocusPolicy(Qt::TabFocus);
    ButtonStyles::setControlSize(button, ControlSize::Large);
    return button;
}

} // namespace

// The icon colours go with the fills: white on the accent-filled "Open Video…", the normal text
// colour on the bordered "YouTube".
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
    // Takes up the spare width, which pushes the buttons to the right edge.
    row->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_recent);
    buttons->addWidget(m_youTube);
    buttons->addWidget(m_open);
    row->addLayout(buttons);
    // Fixed at their size hints, the three neither grow nor shrink with the window. The casts give
    // the list a single element type.
    for (QWidget* button :
         {static_cast<QWidget*>(m_recent), static_cast<QWidget*>(m_youTube), static_cast<QWidget*>(m_open)})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_recent, &RecentMenu::openRecent, this, &WindowHeader::openRecent);
    connect(m_youTube, &QPushButton::clicked, this, &WindowHeader::searchYouTube);
    connect(m_open, &QPushButton::clicked, this, &WindowHeader::openSong);
    // Sets the starting state, since busyChanged reports later changes only.
    m_open->setEnabled(!model.busy());
    connect(&model, &TempoModel::busyChanged, this, [this, &model] { m_open->setEnabled(!model.busy()); });
}
