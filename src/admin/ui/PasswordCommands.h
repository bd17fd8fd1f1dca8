#pragma once

#include "admin/PasswordsAndResets.h"

class QWidget;

/** The administrator's questions put with the password window and the standard boxes. */
class WindowAdminPrompts final : public AdminPrompts {
public:
    explicit WindowAdminPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<QString> password(const QString& prompt) override;
    void message(const QString& text) override;
    bool yesNo(const QString& text) override;
    std::optional<QString> input(const QString& prompt, const QString& caption, const QString& defaultText) override;

private:
    QWidget* m_parent;
};

/** "Change employee Password" (asks the administrator password itself; no menu check first). */
void runChangeEmployeePassword(QWidget* parent);
/** "Change main administrator Password" (asks the old password itself; no menu check first). */
void runChangeAdminPassword(QWidget* parent);
/** "Use main administrator Password": locks the menus again. */
void runUseAdminPassword(QWidget* parent);
/** "Reset Log File", once the menu's administrator check passed. */
void runResetLog(QWidget* parent);
/** "Reset Vacation/Sick time", once the menu's administrator check passed. */
void runResetSickTime(QWidget* parent);
