/*
 * Routes each message and input box either to a real Qt dialog or, once a test has set answers, to
 * a process-wide script. The script holds an active flag, a queue of answers and a log of every
 * box asked. setNextAnswers turns it on and empties the log, and clearAnswers resets all three. In
 * live mode the helpers translate between this class's enums and QMessageBox's buttons and icons.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include <deque>

namespace {

// Process-wide test state: active selects scripted answers, answers is consumed from the front,
// and asked logs every box in call order.
struct Script {
    bool active = false;
    std::deque<Dialogs::Answer> answers;
    std::vector<Dialogs::Asked> asked;
};

Script& script()
{
    static Script s;
    return s;
}

// The button Esc would give for each set: the only button for Ok, No for YesNo, Abort for
// AbortRetryIgnore, and Cancel for the other three sets.
Dialogs::Button escapeAnswer(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return Dialogs::Button::Ok;
    case Dialogs::Buttons::YesNo:
        return Dialogs::Button::No;
    case Dialogs::Buttons::AbortRetryIgnore:
        return Dialogs::Button::Abort;
    case Dialogs::Buttons::OkCancel:
    case Dialogs::Buttons::YesNoCancel:
    case Dialogs::Buttons::RetryCancel:
        break;
    }
    return Dialogs::Button::Cancel;
}

/** Takes the next given answer, or the escape answer when they have run out; records the box either way. */
Dialogs::Answer scripted(Dialogs::Asked asked)
{
    Script& s = script();
    if (s.answers.empty()) {
        // An input box is answered Cancel here, which makes input return nothing.
        asked.unanswered = true;
        asked.answer = {
            asked.kind == Dialogs::Asked::Kind::Input ? Dialogs::Button::Cancel : escapeAnswer(asked.buttons), {}};
    } else {
        asked.answer = s.answers.front();
        s.answers.pop_front();
    }
    // Recorded after answering, so the log shows the answer each box actually got.
    s.asked.push_back(asked);
    return asked.answer;
}

QString captionOrDefault(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

QMessageBox::StandardButtons standardButtons(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return QMessageBox::Ok;
    case Dialogs::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Dialogs::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Dialogs::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case Dialogs::Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton defaultButton(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
    case Dialogs::Buttons::OkCancel:
        return QMessageBox::Ok;
    case Dialogs::Buttons::YesNo:
    case Dialogs::Buttons::YesNoCancel:
        return QMessageBox::Yes;
    case Dialogs::Buttons::RetryCancel:
        return QMessageBox::Retry;
    case Dialogs::Buttons::AbortRetryIgnore:
        return QMessageBox::Abort;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toStandard(Dialogs::Button b)
{
    switch (b) {
    case Dialogs::Button::Ok:
        return QMessageBox::Ok;
    case Dialogs::Button::Cancel:
        return QMessageBox::Cancel;
    case Dialogs::Button::Yes:
        return QMessageBox::Yes;
    case Dialogs::Button::No:
        return QMessageBox::No;
    case Dialogs::Button::Retry:
        return QMessageBox::Retry;
    case Dialogs::Button::Abort:
        return QMessageBox::Abort;
    case Dialogs::Button::Ignore:
        return QMessageBox::Ignore;
    case Dialogs::Button::None:
        break;
    }
    return QMessageBox::NoButton;
}

// Takes an int because QDialog::exec returns one; any value that is not one of these standard
// buttons becomes None.
Dialogs::Button fromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok:
        return Dialogs::Button::Ok;
    case QMessageBox::Cancel:
        return Dialogs::Button::Cancel;
    case QMessageBox::Yes:
        return Dialogs::Button::Yes;
    case QMessageBox::No:
        return Dialogs::Button::No;
    case QMessageBox::Retry:
        return Dialogs::Button::Retry;
    case QMessageBox::Abort:
        return Dialogs::Button::Abort;
    case QMessageBox::Ignore:
        return Dialogs::Button::Ignore;
    default:
        return Dialogs::Button::None;
    }
}

QMessageBox::Icon toIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Dialogs::Button Dialogs::message(const QString& text, Buttons buttons, Icon icon, const QString& caption)
{
    // No widget is built in scripted mode; caption, text, buttons and icon go into the log, and
    // only the answer's button is returned, so a scripted text is dropped.
    if (script().active) {
        Asked asked;
        asked.kind = Asked::Kind::Message;
        asked.caption = caption;
        asked.text = text;
        asked.buttons = buttons;
        asked.icon = icon;
        return scripted(asked).button;
    }
    // If the box is destroyed during exec, the QPointer turns null, so the delete below never
    // frees it twice.
    QPointer<QMessageBox> box = new QMessageBox(toIcon(icon), captionOrDefault(caption), text, standardButtons(buttons),
                                                QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton(buttons));
    // Esc or closing the box gives the same button that scripted mode uses once its answers run
    // out.
    box->setEscapeButton(toStandard(escapeAnswer(buttons)));
    const int result = box->exec();
    delete box;
    const Button answer = fromStandard(result);
    // A result that maps to no known button is reported as the escape answer, so callers never see
    // None.
    return answer == Button::None ? escapeAnswer(buttons) : answer;
}

std::optional<QString> Dialogs::input(const QString& prompt, const QString& caption, const QString& defaultText)
{
    if (script().active) {
        Asked asked;
        asked.kind = Asked::Kind::Input;
        asked.caption = caption;
        asked.text = prompt;
        asked.defaultText = defaultText;
        asked.buttons = Buttons::OkCancel;
        const Answer answer = scripted(asked);
        // Any button other than Ok, including a scripted Cancel, means no input, and the scripted
        // text is then ignored.
        if (answer.button != Button::Ok)
            return std::nullopt;
        return answer.text;
    }
    QPointer<QInputDialog> box = new QInputDialog(QApplication::activeWindow());
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(captionOrDefault(caption));
    box->setLabelText(prompt);
    box->setTextValue(defaultText);
    const int result = box->exec();
    std::optional<QString> answer;
    // Checks box first because the dialog may have been destroyed during exec; the text is read
    // only on Accepted.
    if (box && result == QDialog::Accepted)
        answer = box->textValue();
    delete box;
    return answer;
}

// Turns scripted mode on and starts a fresh log; answers left from an earlier call are discarded,
// not appended.
void Dialogs::setNextAnswers(std::vector<Answer> answers)
{
    Script& s = script();
    s.active = true;
    s.answers.assign(answers.begin(), answers.end());
    s.asked.clear();
}

const std::vector<Dialogs::Asked>& Dialogs::asked()
{
    return script().asked;
}

int Dialogs::pendingAnswers()
{
    return int(script().answers.size());
}

void Dialogs::clearAnswers()
{
    // Assigning a fresh Script resets all three fields at once: active off, no answers and an
    // empty log.
    script() = Script{};
}
