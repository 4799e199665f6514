/*
 * Builds one centred column of logo, invitation, buttons, recent songs and status line, and paints
 * a dashed frame around it. The constructor lays the widgets out once; afterwards the rows follow
 * the store's itemsChanged, the status text follows the model's statusChanged, and the frame's
 * colours follow setDropTargeted. Clicks that search or open leave as signals for the owner to act
 * on, while a row's remove request goes straight to the store. Model and store are held by
 * reference, so both have to outlive the screen.
 */
#include "ui/shell/StartScreen.h"

#include "engine/TempoModel.h"
#include "sessions/RecentSessions.h"
#include "ui/shell/RecentRow.h"
#include "ui/shell/StudioLogo.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The dashed frame sits about outerMargin inside the widget, and innerMargin is the further gap to
// the content at the sides: 24 + 40 = 64 px from the widget's edge.
constexpr int outerMargin = 24;
constexpr int innerMargin = 40;

// Returned without a parent; the layout it is added to hands it to the screen. With TabFocus a
// click leaves the keyboard focus where it was, while Tab still reaches the button.
QPushButton* largeButton(const QString& title, const QString& symbol, const QColor& iconColour) {
    auto* button = new QPushButton(Symbols::icon(symbol, iconColour), title);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::TabFocus);
    ButtonStyles::setControlSize(button, ControlSize::Large);
    return button;
}

} // namespace

StartScreen::StartScreen(TempoModel& model, RecentSessions& store, QWidget* parent)
    : QWidget(parent), m_model(model), m_store(store),
      m_search(largeButton(QStringLiteral("Search YouTube…"), QStringLiteral("play.rectangle"), Qt::white)),
      m_open(largeButton(QStringLiteral("Open Video…"), QStringLiteral("folder"), Theme::primaryText())),
      m_recentGroup(new QWidget), m_recentRows(new QVBoxLayout),
      m_status(textLabel(QString(), Fonts::caption(), Theme::secondaryText())) {
    auto* column = new QVBoxLayout(this);
    // Above and below, the padding gives way when the window is short (and grows to centre the
    // content when it is tall), so the rows are never squeezed.
    column->setContentsMargins(outerMargin + innerMargin, outerMargin, outerMargin + innerMargin,
                               outerMargin);
    column->setSpacing(18);
    // The 40 px is a preferred height that may shrink to nothing. An equal spacer closes the
    // column, so spare height is split between the two and the content stays centred.
    column->addSpacerItem(new QSpacerItem(0, innerMargin, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Without a logo no label is made, and the column starts with the invitation.
    if (const auto& logo = studioLogo()) {
        auto* picture = new QLabel;
        picture->setPixmap(logo->scaled(QSize(180, 120) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation));
        picture->setAccessibleName(QStringLiteral("Quenmoor Studio"));
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }

    auto* invitation = new QVBoxLayout;
    invitation->setSpacing(6);
    QLabel* title =
        textLabel(QStringLiteral("Drop a video here"), Fonts::rounded(26, QFont::Bold), Theme::primaryText());
    invitation->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* subtitle =
        textLabel(QStringLiteral("Play along with the video: slow it down, change the key,\n"
                                 "and loop the hard part. The picture stays in step with the sound."),
                  Fonts::system(13), Theme::secondaryText());
    subtitle->setAlignment(Qt::AlignHCenter);
    invitation->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addLayout(invitation);

    ButtonStyles::setStyle(m_search, ButtonStyle::Prominent);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Equal stretches on both sides keep the pair of buttons centred at their natural widths.
    buttons->addStretch(1);
    buttons->addWidget(m_search);
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_search, &QPushButton::clicked, this, &StartScreen::searchYouTube);
    connect(m_open, &QPushButton::clicked, this, &StartScreen::openSong);

    m_recentGroup->setFixedWidth(520);
    auto* recent = new QVBoxLayout(m_recentGroup);
    recent->setContentsMargins(0, 8, 0, 0);
    recent->setSpacing(6);
    QLabel* heading = textLabel(QStringLiteral("Pick up where you left off"),
                                Fonts::system(13, QFont::DemiBold), Theme::secondaryText());
    heading->setContentsMargins(2, 0, 0, 2);
    recent->addWidget(heading);
    m_recentRows->setSpacing(6);
    recent->addLayout(m_recentRows);
    column->addWidget(m_recentGroup, 0, Qt::AlignHCenter);

    m_status->setAlignment(Qt::AlignHCenter);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    column->addSpacerItem(new QSpacerItem(0, innerMargin, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Runs after the group has joined the column and so has a parent; setVisible(true) on a
    // parentless widget would open it as a window of its own.
    rebuildRecentRows();
    connect(&store, &RecentSessions::itemsChanged, this, &StartScreen::rebuildRecentRows);
    // Read once by hand, because the signal reports later changes and not the status the model
    // already has.
    m_status->setText(model.status());
    connect(&model, &TempoModel::statusChanged, this, [this] { m_status->setText(m_model.status()); });
}

void StartScreen::setDropTargeted(bool targeted) {
    // Repeating the current state costs no repaint.
    if (targeted == m_dropTargeted)
        return;
    m_dropTargeted = targeted;
    update();
}

// Replaces all rows with new ones built from the store's present list. The exchange empties m_rows
// first, so recentRows() doesn't hand out rows that are waiting to be deleted.
void StartScreen::rebuildRecentRows() {
    // The list changes while one of its rows handles a click (reopening or removing a song), so
    // the old rows are deleted only once that click is over.
    for (RecentRow* row : std::exchange(m_rows, {})) {
        // The old row stays in the layout until its deferred deletion; hidden, it takes up no
        // space beside the new rows.
        row->hide();
        row->deleteLater();
    }
    const QList<RecentSession>& items = m_store.items();
    // An empty list hides the heading along with the rows.
    m_recentGroup->setVisible(!items.isEmpty());
    // The first six entries in the store's order: nine items give six rows, and two items give
    // two, since mid() stops at the end of the list.
    for (const RecentSession& entry : items.mid(0, maximumRows)) {
        auto* row = new RecentRow(entry, m_recentGroup);
        m_recentRows->addWidget(row);
        m_rows.append(row);
        // The entry is captured by value, so the signal carries valid data even if the store's
        // list changes while the click is handled.
        connect(row, &RecentRow::clicked, this, [this, entry] { Q_EMIT openRecent(entry); });
        connect(row, &RecentRow::removeRequested, &m_store, &RecentSessions::remove);
    }
}

void StartScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The extra 1 px is half the pen's width, which puts the stroke's outer edge exactly on the
    // margin. A widget of 800 × 600 gets a frame of 750 × 550, starting at 25, 25.
    const QRectF frame =
        QRectF(rect()).adjusted(outerMargin + 1, outerMargin + 1, -outerMargin - 1, -outerMargin - 1);
    QPen dashes(m_dropTargeted ? Theme::accent() : QColor::fromRgbF(1, 1, 1, 0.12f), 2);
    // Dash lengths count in pen widths: at 2 px wide, 4 and 3 mean 8 px drawn and 6 px left out,
    // before the pen's default square caps lengthen the dashes by 1 px at both ends.
    dashes.setDashPattern({4, 3});
    painter.setPen(dashes);
    painter.setBrush(m_dropTargeted ? QBrush(Theme::accentSoft()) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(frame, 19, 19);
}
