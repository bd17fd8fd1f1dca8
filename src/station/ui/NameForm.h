#pragma once

#include "station/ui/EntryWindow.h"

#include <QColor>
#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QTimer;
class AdminLogin;
class SerialPort;

/** The notice shown while the printer is checked at start-up. */
class PrinterCheckForm : public QDialog {
    Q_OBJECT
public:
    explicit PrinterCheckForm(QWidget* parent = nullptr);
};

/**
 * The station's main window: the identification screen (name list or typed/scanned entry), owner of the
 * tester and reader ports, the one-second clock and the menu bar. Creating it and calling Form_Load()
 * runs the whole start-up.
 */
class NameForm : public EntryWindow {
    Q_OBJECT
public:
    explicit NameForm(QWidget* parent = nullptr);
    ~NameForm() override;

    /** The start-up of the station, step by step; failures are reported and skipped as the station expects. */
    void Form_Load();
    /** Lays the window out for the identification settings; called at start-up and after configuration. */
    void LayoutMainScreen();
    /** The administrator check that guards the menu commands. */
    bool CheckPassWord();
    /**
     * Ends the station as Exit does once its check has passed: a test still open ends as by its Cancel, the
     * screen saver is switched back on, the ports are closed and the program ends.
     */
    void Unload();
    /**
     * The session ends (the desktop logs out, the system shuts down): the station ends as by Exit, without
     * the question, once a judgement that runs has written its log line.
     */
    void endSession();
    /** Gives the keyboard to the entry box or the name list, so that the next name or badge reaches them. */
    void takeKeyboard();

    /** What a menu entry does once its check passed; the layers above connect their commands here. */
    void setMenuCommand(const QString& entryName, std::function<void()> command);
    QAction* menuEntry(const QString& entryName) const;
    /** Whether a command is connected to the entry. */
    bool hasMenuCommand(const QString& entryName) const { return m_commands.contains(entryName); }

    /** The clock's tick (Timer2), public so that the tick can be driven directly. */
    void Timer2_Timer();

    // Controls, named as the station names them.
    QLabel* SelectYourNameLabel = nullptr;
    QLabel* TimeLabel = nullptr;
    QLabel* WelcomeLabel = nullptr;
    QLabel* TypeYourNameLabel = nullptr;
    QLabel* MoreNameLabel = nullptr;
    QLabel* LastPersonLabel = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* SendResultsTimer = nullptr;
    QTimer* PasswordExpirationTimer = nullptr;
    SerialPort* Comm1 = nullptr;

    /** Whether the screen saver was on at start-up, so that unloading switches it back on. */
    bool ScreenSaverWasActive = false;
    /** Set by a check that has to ask for the password, until a check passes: the window keeps itself maximized. */
    bool AskingAdminPassword = false;
    /** With the last tested person's full name, who that was: the line shows nothing once they have left. */
    QString LastTestedID;

    /** Shows the report e-mail window at start-up when it is set to start by itself. */
    void setAutoStartEmail(std::function<void()> start) { m_autoStartEmail = std::move(start); }

signals:
    /** The window is being unloaded (the program ends after it). */
    void unloaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void runMenuEntry(const QString& entryName);
    void layoutPositions();
    void openTesterPort();
    void restoreMaximized();
    /** A close request of the window system: the administrator check of Exit, once no judgement runs. */
    void closeRequested();
    void endSessionWhenFree();

    AdminLogin* m_adminLogin = nullptr;
    std::function<void()> m_autoStartEmail;
    QHash<QString, QAction*> m_entries;
    QHash<QString, std::function<void()>> m_commands;
    QColor m_selectPromptColor;
    QColor m_typePromptColor;
    int m_promptBlink = 0;
    bool m_unloaded = false;
    bool m_closeChecking = false;
};
