#include "ui/controls/SoundControls.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/SteppedSlider.h"
#include "ui/widgets/TextLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

using Focus = SoundSettings::Focus;
using Channels = SoundSettings::Channels;

const std::pair<Focus, const char*> focusTitles[] = {
    {Focus::off, "Off"},   {Focus::bass, "Bass"},   {Focus::lowMids, "Low-mids"},
    {Focus::mids, "Mids"}, {Focus::highs, "Highs"},
};
const std::pair<Channels, const char*> channelsTitles[] = {
    {Channels::stereo, "Stereo"},
    {Channels::left, "Left only"},
    {Channels::right, "Right only"},
    {Channels::mono, "Mono (L+R)"},
};

QLabel* rowTitle(const QString& title) {
    return textLabel(title, Fonts::caption(), Theme::primaryText());
}

// A row of small buttons of which exactly one is chosen.
template <typename Value, std::size_t count>
QHBoxLayout* choiceRow(QButtonGroup* group, const std::pair<Value, const char*> (&titles)[count],
                       const QString& what) {
    QHBoxLayout* row = ControlRows::row(4);
    for (const auto& [value, title] : titles) {
        const QString text = QString::fromUtf8(title);
        QPushButton* button = ControlRows::smallButton(text, what + QStringLiteral(": ") + text);
        button->setCheckable(true);
        group->addButton(button, int(value));
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

QString percentText(double fraction) {
    return numberText("%.0f%%", fraction * 100);
}

} // namespace

SoundControls::SoundControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_focus(new QButtonGroup(this)),
      m_focusAmount(new SteppedSlider(0, 100, 1, QStringLiteral("Focus amount"))),
      m_focusAmountText(textLabel(QString(), Fonts::caption(), Theme::primaryText())),
      m_lowerCentre(new SteppedSlider(0, 100, 1, QStringLiteral("Lower the centre"))),
      m_lowerCentreText(textLabel(QString(), Fonts::caption(), Theme::primaryText())),
      m_monoHint(textLabel(QStringLiteral("This song is mono: it has no centre to lower."), Fonts::caption(),
                           Theme::secondaryText())),
      m_channels(new QButtonGroup(this)) {
    auto* column = ControlRows::column(this, 0);
    m_group = new DisclosureGroup(QStringLiteral("Sound"), makeContent());
    column->addWidget(m_group);

    refresh();
    for (const auto changed : {&TempoModel::soundChanged, &TempoModel::soundChannelsChanged})
        connect(&model, changed, this, &SoundControls::refresh);
}

QWidget* SoundControls::makeContent() {
    auto* content = new QWidget;
    auto* column = ControlRows::column(content, 6);

    QLabel* focusTitle = rowTitle(QStringLiteral("Focus"));
    focusTitle->setToolTip(
        readableToolTip(QStringLiteral("Bring out one part of the spectrum (the bass, the guitar and voice "
                                       "range…) and take the rest down.")));
    column->addWidget(focusTitle);
    column->addLayout(choiceRow(m_focus, focusTitles, QStringLiteral("Focus")));
    auto* amount = ControlRows::row(8);
    amount->addWidget(m_focusAmount, 1);
    amount->addWidget(m_focusAmountText);
    column->addLayout(amount);

    QLabel* centreTitle = rowTitle(QStringLiteral("Lower the centre"));
    centreTitle->setToolTip(readableToolTip(QStringLiteral(
        "Take down what is panned to the middle of a stereo mix, usually the lead vocal or solo.")));
    column->addWidget(centreTitle);
    auto* centre = ControlRows::row(8);
    centre->addWidget(m_lowerCentre, 1);
    centre->addWidget(m_lowerCentreText);
    column->addLayout(centre);
    m_monoHint->setWordWrap(true);
    column->addWidget(m_monoHint);

    column->addWidget(rowTitle(QStringLiteral("Channels")));
    column->addLayout(choiceRow(m_channels, channelsTitles, QStringLiteral("Channels")));

    connect(m_focus, &QButtonGroup::idClicked, this,
            [this](int id) { change([id](SoundSettings& s) { s.focus = Focus(id); }); });
    connect(m_focusAmount, &SteppedSlider::moved, this, [this](double percent) {
        change([percent](SoundSettings& s) { s.focusAmount = percent / 100; });
    });
    connect(m_lowerCentre, &SteppedSlider::moved, this, [this](double percent) {
        change([percent](SoundSettings& s) { s.lowerCentre = percent / 100; });
    });
    connect(m_channels, &QButtonGroup::idClicked, this,
            [this](int id) { change([id](SoundSettings& s) { s.channels = Channels(id); }); });
    return content;
}

void SoundControls::change(const std::function<void(SoundSettings&)>& edit) {
    SoundSettings settings = m_model.sound();
    edit(settings);
    m_model.setSound(settings);
}

QAbstractButton* SoundControls::focusButton(Focus focus) const {
    return m_focus->button(int(focus));
}

QAbstractButton* SoundControls::channelsButton(Channels channels) const {
    return m_channels->button(int(channels));
}

void SoundControls::refresh() {
    const SoundSettings& sound = m_model.sound();
    focusButton(sound.focus)->setChecked(true);
    channelsButton(sound.channels)->setChecked(true);
    const QString amount = percentText(sound.focusAmount);
    m_focusAmount->showValue(sound.focusAmount * 100, amount);
    m_focusAmountText->setText(amount);
    m_focusAmount->setEnabled(sound.focus != Focus::off);
    m_focusAmountText->setEnabled(sound.focus != Focus::off);
    const QString centre = percentText(sound.lowerCentre);
    m_lowerCentre->showValue(sound.lowerCentre * 100, centre);
    m_lowerCentreText->setText(centre);
    const bool mono = m_model.soundChannels() == 1;
    m_lowerCentre->setEnabled(!mono);
    m_lowerCentreText->setEnabled(!mono);
    m_monoHint->setVisible(mono);
}
