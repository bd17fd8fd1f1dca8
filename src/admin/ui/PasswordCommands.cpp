/*
 * Puts the administrator's questions through windows. WindowAdminPrompts implements AdminPrompts
 * with the password window and the standard boxes. Each run function builds one over its parent
 * and hands it to a command along with the program's settings, except the vacation and sick reset,
 * which takes the prompts alone.
 */
#include "admin/ui/PasswordCommands.h"

#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/ui/PassForm.h"

std::optional<QString> WindowAdminPrompts::password(const QString& prompt)
{
    return PassForm::ask(prompt, m_parent);
}

void WindowAdminPrompts::message(const QString& text)
{
    Dialogs::message(text);
}

bool WindowAdminPrompts::yesNo(const QString& text)
{
    // Only a Yes answer returns true; any other way the box closes counts as no.
    return Dialogs::message(text, Dialogs::Buttons::YesNo, Dialogs::Icon::Question) == Dialogs::Button::Yes;
}

std::optional<QString> WindowAdminPrompts::input(const QString& prompt, const QString& caption,
                                                 const QString& defaultText)
{
    return Dialogs::input(prompt, caption, defaultText);
}

void runChangeEmployeePassword(QWidget* parent)
{
    WindowAdminPrompts prompts(parent);
    ChangeEmployeePassword(prompts, program().settings);
}

void runChangeAdminPassword(QWidget* parent)
{
    WindowAdminPrompts prompts(parent);
    ChangeAdminPassword(prompts, program().settings);
}

void runUseAdminPassword(QWidget* parent)
{
    WindowAdminPrompts prompts(parent);
    UseAdminPassword(prompts, program().settings);
}

void runResetLog(QWidget* parent)
{
    WindowAdminPrompts prompts(parent);
    ResetLogFile(prompts, program().settings);
}

void runResetSickTime(QWidget* parent)
{
    WindowAdminPrompts prompts(parent);
    ResetVacationSickTime(prompts);
}
