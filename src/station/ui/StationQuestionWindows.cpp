/*
 * Puts the station's questions through window dialogs. Each method forwards to Dialogs, the timed
 * messages, ErrMsgFrm or PassForm, and m_parent only decides whether the password window opens
 * over the active window.
 */
#include "station/ui/StationQuestionWindows.h"

#include "platform/ui/Dialogs.h"
#include "records/Messages.h"
#include "records/ui/ErrMsgFrm.h"
#include "records/ui/PassForm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

std::optional<QString> WindowStationQuestions::password(const QString& prompt, const QString& title)
{
    // The active window is taken at the moment of asking.
    QWidget* parent = m_parent == Parent::ActiveWindow ? QApplication::activeWindow() : nullptr;
    if (title.isEmpty())
        return PassForm::ask(prompt, parent);
    // PassForm::ask cannot set a title, so a titled prompt builds its own form; the QPointer reads
    // null if the form is destroyed during exec, and then no answer is returned.
    QPointer<PassForm> w = new PassForm(parent);
    w->setWindowTitle(title);
    w->PassFormLabel->setText(prompt);
    w->exec();
    std::optional<QString> answer;
    if (w && !w->wasCancelled())
        answer = w->password();
    // Deleting a null QPointer does nothing.
    delete w;
    return answer;
}

void WindowStationQuestions::message(const QString& text)
{
    Dialogs::message(text);
}

void WindowStationQuestions::warning(const QString& text)
{
    Dialogs::message(text, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}

bool WindowStationQuestions::yesNo(const QString& text)
{
    // Only Yes gives true; every other result gives false.
    return Dialogs::message(text, Dialogs::Buttons::YesNo) == Dialogs::Button::Yes;
}

bool WindowStationQuestions::okCancel(const QString& text)
{
    // Only Ok gives true.
    return Dialogs::message(text, Dialogs::Buttons::OkCancel) == Dialogs::Button::Ok;
}

std::optional<QString> WindowStationQuestions::input(const QString& prompt, const QString& caption)
{
    return Dialogs::input(prompt, caption);
}

void WindowStationQuestions::timedMessage(const QString& text, int seconds)
{
    messages().showTimedMessage(text, seconds);
}

void WindowStationQuestions::alert(const QString& text, const QString& caption, int ticks, bool beep)
{
    ErrMsgFrm::showAlert(text, caption, ticks, beep);
}
