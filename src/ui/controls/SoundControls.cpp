/*
 * Builds the group of sound filter controls and keeps it in step with the model. A click or a
 * slider move goes through change(), which edits a copy of the model's settings, stores it and
 * calls refresh(). The model's two sound signals lead to refresh() as well, so the widgets hold no
 * settings of their own. Both button lists are indexed by enum value, which ties the title tables,
 * the click handlers and refresh() to one order.
 */
#include "ui/controls/SoundControls.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/SteppedSlider.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

using Focus = SoundSettings::Focus;
using Channels = SoundSettings::Channels;

// The position of a row must equal int(Focus). A click sends the enum value, but refresh() and
// focusButton() use that value as a list index, so with two rows swapped the right band would be
// set and the wrong button shown as chosen.
const std::pair<Focus, const char*> focusTitles[] = {
    {Focus::off, "Off"},   {Focus::bass, "Bass"},   {Focus::lowMids, "Low-mids"},
    {Focus::mids, "Mids"}, {Focus::highs, "Highs"},
};
// The order must follow int(Channels) for the same reason, as refresh() and channelsButton() index
// by it.
const std::pair<Channels, const char*> channelsTitles[] = {
    {Channels::stereo, "Stereo"},
    {Channels::left, "Left only"},
    {Channels::right, "Right only"},
    {Channels::mono, "Mono (L+R)"},
};

QLabel* rowTitle(const QString& title) {
    return textLabel(title, Fonts::caption(), Theme::primaryText());
}

// A row of small buttons of which exactly one is chosen (the model's choice, shown by refresh()),
// in the order of the values; a click hands over the value of its button. Not a QButtonGroup, so
// that Tab visits every button as it does every other control.
template <typename Value, std::size_t count>
QHBoxLayout* choiceRow(QList<QPushButton*>& buttons, const std::pair<Value, const char*> (&titles)[count],
                       const QString& what, QWidget* receiver, const std::function<void(int)>& chosen) {
    QHBoxLayout* row = ControlRows::row(4);
    for (const auto& [value, title] : titles) {
        const QString text = QString::fromUtf8(title);
        QPushButton* button = ControlRows::smallButton(text, what + QStringLiteral(": ") + text);
        button->setCheckable(true);
        buttons.append(button);
        row->addWidget(button);
        // `chosen` is captured by value because the argument is a temporary that is gone once the
        // row is built. The id travels as an int so that one callback type serves both enums.
        QObject::connect(button, &QPushButton::clicked, receiver, [chosen, id = int(value)] { chosen(id); });
    }
    row->addStretch(1);
    return row;
}

// Turns a stored fraction into whole percent, so 0.25 reads 25%.
QString percentText(double fraction) {
    return numberText("%.0f%%", fraction * 100);
}

} // namespace

SoundControls::SoundControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_focusAmount(new SteppedSlider(0, 100, 1, QStringLiteral("Focus amount"))),
      m_focusAmountText(textLabel(QString(), Fonts::caption(), Theme::primaryText())),
      m_lowerCentre(new SteppedSlider(0, 100, 1, QStringLiteral("Lower the centre"))),
      m_lowerCentreText(textLabel(QString(), Fonts::caption(), Theme::primaryText())),
      m_stereoHint(textLabel(QString(), Fonts::caption(), Theme::secondaryText())) {
    auto* column = ControlRows::column(this, 0);
    m_group = new DisclosureGroup(QStringLiteral("Sound"), makeContent());
    column->addWidget(m_group);

    // Needs the button lists that makeContent() fills, so it comes after the group is built.
    refresh();
    for (const auto changed : {&TempoModel::soundChanged, &TempoModel::soundChannelsChanged})
        connect(&model, changed, this, &SoundControls::refresh);
}

// Lays out the sliders and labels made by the constructor and fills m_focus and m_channels through
// choiceRow(). It must run once only, since a second run would append a second set of buttons to
// the lists.
QWidget* SoundControls::makeContent() {
    auto* content = new QWidget;
    auto* column = ControlRows::column(content, 6);

    QLabel* focusTitle = rowTitle(QStringLiteral("Focus"));
    focusTitle->setToolTip(
        readableToolTip(QStringLiteral("Bring out one part of the spectrum (the bass, the guitar and voice "
                                       "range…) and take the rest down.")));
    column->addWidget(focusTitle);
    column->addLayout(choiceRow(m_focus, focusTitles, QStringLiteral("Focus"), this,
                                [this](int id) { change([id](SoundSettings& s) { s.focus = Focus(id); }); }));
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
    m_stereoHint->setWordWrap(true);
    column->addWidget(m_stereoHint);

    column->addWidget(rowTitle(QStringLiteral("Channels")));
    column->addLayout(choiceRow(m_channels, channelsTitles, QStringLiteral("Channels"), this, [this](int id) {
        change([id](SoundSettings& s) { s.channels = Channels(id); });
    }));

    // The slider works in percent and the model in fractions: 40 is stored as 0.4, and refresh()
    // multiplies by 100 to show 40 again.
    connect(m_focusAmount, &SteppedSlider::moved, this, [this](double percent) {
        change([percent](SoundSettings& s) { s.focusAmount = percent / 100; });
    });
    connect(m_lowerCentre, &SteppedSlider::moved, this, [this](double percent) {
        change([percent](SoundSettings& s) { s.lowerCentre = percent / 100; });
    });
    return content;
}

// Works on a copy of all the settings, so an edit of one field carries the others over unchanged.
void SoundControls::change(const std::function<void(SoundSettings&)>& edit) {
    SoundSettings settings = m_model.sound();
    edit(settings);
    m_model.setSound(settings);
    // A click on the chosen button unchecks it, and leaves the model as it was.
    refresh();
}

// An enum value without a button gives null, because QList::value() returns a default for an index
// out of range.
QAbstractButton* SoundControls::focusButton(Focus focus) const {
    return m_focus.value(int(focus));
}

QAbstractButton* SoundControls::channelsButton(Channels channels) const {
    return m_channels.value(int(channels));
}

void SoundControls::refresh() {
    const SoundSettings& sound = m_model.sound();
    // setChecked() emits toggled() but not clicked(), and the buttons are connected to clicked(),
    // so showing the model does not lead back into change().
    for (qsizetype id = 0; id < m_focus.size(); ++id)
        m_focus[id]->setChecked(id == int(sound.focus));
    for (qsizetype id = 0; id < m_channels.size(); ++id)
        m_channels[id]->setChecked(id == int(sound.channels));
    const QString amount = percentText(sound.focusAmount);
    m_focusAmount->showValue(sound.focusAmount * 100, amount);
    m_focusAmountText->setText(amount);
    // With the focus off the amount is greyed out, but it still shows the stored value, which
    // applies again when a band is chosen.
    m_focusAmount->setEnabled(sound.focus != Focus::off);
    m_focusAmountText->setEnabled(sound.focus != Focus::off);
    const QString centre = percentText(sound.lowerCentre);
    m_lowerCentre->showValue(sound.lowerCentre * 100, centre);
    m_lowerCentreText->setText(centre);
    // Unknown until the song is analysed; then only a stereo song has a centre and two sides.
    const int channels = m_model.soundChannels();
    const bool stereo = channels == 0 || channels == 2;
    m_lowerCentre->setEnabled(stereo);
    m_lowerCentreText->setEnabled(stereo);
    // Disabling leaves the checked state alone, so the stored choice stays visible on a mono or
    // surround song.
    for (QPushButton* button : m_channels)
        button->setEnabled(stereo);
    // Any count but 1 takes the second text, so 6 gives "This song has 6 channels". For 0 and 2
    // that text would be wrong, but the label is hidden below.
    m_stereoHint->setText(channels == 1
                              ? QStringLiteral("This song is mono: it has no centre to lower.")
                              : QStringLiteral("This song has %1 channels, each on its own speaker: "
                                               "lowering the centre and choosing channels need a stereo "
                                               "song.")
                                    .arg(channels));
    m_stereoHint->setVisible(!stereo);
}
