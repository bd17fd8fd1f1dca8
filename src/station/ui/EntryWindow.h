#pragma once

#include <QMainWindow>
#include <QtGlobal>

#include <functional>

class QLineEdit;
class QListView;
class QTimer;
class SerialPort;

/**
 * The controls of the main window that identify a person: the name list, the entry box, the badge reader's
 * port and its delay. The list handlers and the badge reader work on these alone, so they need not know the
 * whole main window.
 */
class EntryWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

    // Controls, named as the station names them.
    QListView* List1 = nullptr;
    QLineEdit* NameOrIDText = nullptr;
    QTimer* Timer1 = nullptr;
    SerialPort* ProxComm = nullptr;

    /** -1 while a click or Enter may start a test; the list's handlers keep it. */
    qint16 EnterGuard = -1;

    /** Opens the badge reader's port at start-up; the reader code connects it. */
    void setOpenReaderPort(std::function<void()> open) { m_openReaderPort = std::move(open); }

protected:
    std::function<void()> m_openReaderPort;
};
