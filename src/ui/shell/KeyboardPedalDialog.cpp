/*
 * Edits the shortcuts and MIDI bindings directly, with no copy to apply or discard, which is why
 * there is only a Close button. User input goes to those two objects, and their signals come back
 * to refresh the labels and save the settings. The key fields are the exception: takeKey compares
 * each with the stored key and restores it after a refusal.
 */
#include "ui/shell/KeyboardPedalDialog.h"

#include "control/MidiBindings.h"
#include "ui/shell/CustomShortcuts.h"
#include "ui/theme/Theme.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString learnText = QStringLiteral("Learn");
const QString listeningText = QStringLiteral("Press the pedal…");
const QString unboundText = QStringLiteral("—");
// Wide enough for "Ctrl+Shift+PgDown" with the clear button.
constexpr int keyFieldWidth = 170;

} // namespace

KeyboardPedalDialog::KeyboardPedalDialog(CustomShortcuts& shortcuts, MidiBindings& bindings, QWidget* parent)
    : QDialog(parent), m_shortcuts(shortcuts), m_bindings(bindings), m_threshold(new QSpinBox),
      m_message(new QLabel) {
    setWindowTitle(QStringLiteral("Keyboard & Pedal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* intro = new QLabel(QStringLiteral(
        "Give each action an extra key (most USB foot pedals send one) or a MIDI pedal or controller. "
        "Click a key field and press the key; click “Learn” and press the pedal."));
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Action")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Key")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("MIDI")), 0, 2);
    int line = 1;
    for (const PracticeAction action : PracticeActions::all) {
        const QString title = PracticeActions::title(action);
        // The field is filled before its signals are connected, so showing the current key does
        // not count as an edit.
        Row row{new QKeySequenceEdit(shortcuts.key(action)), new QLabel, new QPushButton(learnText)};
        row.key->setClearButtonEnabled(true);
        row.key->setMinimumWidth(keyFieldWidth);
        row.key->setAccessibleName(title + QStringLiteral(" key"));
        row.learn->setAccessibleName(title + QStringLiteral(": learn a MIDI pedal"));
        auto* forget = new QPushButton(QStringLiteral("Forget"));
        forget->setAccessibleName(title + QStringLiteral(": forget the MIDI pedal"));
        grid->addWidget(new QLabel(title), line, 0);
        grid->addWidget(row.key, line, 1);
        grid->addWidget(row.midi, line, 2);
        grid->addWidget(row.learn, line, 3);
        grid->addWidget(forget, line, 4);
        ++line;
        connect(row.key, &QKeySequenceEdit::editingFinished, this, [this, action] { takeKey(action); });
        // The clear button empties the field without finishing an edit.
        connect(row.key, &QKeySequenceEdit::keySequenceChanged, this,
                [this, action](const QKeySequence& key) {
                    // Only the empty case is handled here; a key being recorded waits for
                    // editingFinished, so it is not judged halfway.
                    if (key.isEmpty())
                        takeKey(action);
                });
        connect(row.learn, &QPushButton::clicked, this, [this, action] {
            m_bindings.learn(action);
            // Shows "Press the pedal…" in this row at once, and puts "Learn" back in a row that
            // was waiting before.
            showBindings();
        });
        // The label is not touched here; it follows from the bindings' changed signal.
        connect(forget, &QPushButton::clicked, this, [this, action] { m_bindings.unbind(action); });
        m_rows[action] = row;
    }
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    auto* thresholdRow = new QHBoxLayout;
    // The range comes before the value because a new spin box ends at 99 and would cut a threshold
    // of 110 down to 99. The connection is made later still, so filling the box does not set the
    // threshold again.
    m_threshold->setRange(1, 127);
    m_threshold->setValue(bindings.threshold());
    m_threshold->setAccessibleName(QStringLiteral("Controller threshold"));
    m_threshold->setToolTip(
        QStringLiteral("A MIDI controller counts as pressed when its value reaches this"));
    thresholdRow->addWidget(new QLabel(QStringLiteral("A controller counts as pressed from value")));
    thresholdRow->addWidget(m_threshold);
    thresholdRow->addStretch(1);
    column->addLayout(thresholdRow);
    connect(m_threshold, &QSpinBox::valueChanged, &m_bindings, &MidiBindings::setThreshold);

    m_message->setWordWrap(true);
    QPalette warning = m_message->palette();
    warning.setColor(QPalette::WindowText, Theme::orange());
    m_message->setPalette(warning);
    column->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // Covers changes made outside this dialog as well, since it listens to the bindings and not to
    // its own buttons.
    connect(&m_bindings, &MidiBindings::changed, this, [this] {
        showBindings();
        save();
    });
    // Refreshes the buttons too, so their text follows whether an action is still waiting for a
    // pedal.
    connect(&m_bindings, &MidiBindings::learned, this, &KeyboardPedalDialog::showBindings);
    connect(&m_shortcuts, &CustomShortcuts::changed, this, &KeyboardPedalDialog::save);
    showBindings();
}

KeyboardPedalDialog::~KeyboardPedalDialog() {
    // A pedal pressed after the dialog is gone plays its action again.
    m_bindings.cancelLearning();
}

void KeyboardPedalDialog::takeKey(PracticeAction action) {
    QKeySequenceEdit* edit = m_rows.at(action).key;
    const QKeySequence wanted = edit->keySequence();
    // Stops repeated calls for one edit, and the echo of a refusal. If an action without a key is
    // refused one, putting the empty key back emits keySequenceChanged, which leads here again;
    // both keys are now empty, so the reason stays on show.
    if (wanted == m_shortcuts.key(action))
        return;
    // When the key is accepted, assign emits changed before it returns, so the settings are
    // already saved by the next line.
    const QString refusal = m_shortcuts.assign(action, wanted);
    // An accepted key gives an empty text, which clears the reason left by an earlier refusal.
    m_message->setText(refusal);
    if (!refusal.isEmpty())
        edit->setKeySequence(m_shortcuts.key(action));
}

// Rewrites every row from the bindings instead of tracking what changed. As learning names one
// action, no more than one button shows the waiting text.
void KeyboardPedalDialog::showBindings() {
    for (const auto& [action, row] : m_rows) {
        const auto trigger = m_bindings.trigger(action);
        row.midi->setText(trigger ? trigger->text() : unboundText);
        row.learn->setText(m_bindings.learning() == action ? listeningText : learnText);
    }
}

// Writes keys and bindings together, whichever of them changed. The default QSettings is found by
// the application's organisation and name, so those must be set before this runs.
void KeyboardPedalDialog::save() {
    QSettings settings;
    m_shortcuts.save(settings);
    m_bindings.save(settings);
}
