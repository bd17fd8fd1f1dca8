#pragma once

#include "platform/ProcessStarter.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "records/EmployeeTable.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/ui/ErrMsgFrm.h"
#include "station/ui/RS232Form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <vector>

/** What the message window showed, caught as it opened. */
struct CaughtAlert {
    QString caption;
    QString text;
    int ticks;
    bool beep;
};

/**
 * Closes every message window as soon as it is up and notes what it showed, so that a test never waits on
 * the window's own time.
 */
class MessageWindowCatcher {
public:
    MessageWindowCatcher()
    {
        ErrMsgFrm::setBeepFunction([] {});
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            ErrMsgFrm* w = ErrMsgFrm::openWindow();
            if (!w)
                return;
            const Program& p = program();
            alerts.push_back({w->windowTitle(), w->LabelText->text(), p.MessageTicks, p.MessageBeep != 0});
            w->OkBut_Click();
        });
        m_poll.start();
    }
    ~MessageWindowCatcher() { ErrMsgFrm::setBeepFunction({}); }
    std::vector<CaughtAlert> alerts;

private:
    QTimer m_poll;
};

/** Nothing is started and nothing rings while a test opens test windows. */
class QuietStarter final : public ProcessStarter {
public:
    QuietStarter()
    {
        setProcessStarter(this);
        setBeepSound([] {});
    }
    ~QuietStarter() override
    {
        setProcessStarter(nullptr);
        setBeepSound({});
    }
    bool start(const QString&, const QStringList&) override { return true; }
};

/** Closes the open test window and lets its deferred deletion run. */
inline void closeTestWindow()
{
    if (RS232Form* open = RS232Form::openWindow())
        open->requestClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/** A plain record with a cleared attendance, limits of the tester and both straps required. */
inline EmployeeRecord person(const QString& last, const QString& first, const QString& id,
                             const QString& badge = QString())
{
    EmployeeRecord r;
    r.LastName = last;
    r.FirstName = first;
    r.FullName = last + QStringLiteral(", ") + first;
    r.EmployeeID = id;
    r.BadgeNumber = badge.isEmpty() ? badgeFromID(id) : badge;
    r.WristEnable = -1;
    r.FootEnable = -1;
    r.LeaveStatus = QStringLiteral("A");
    r.CertificationType = QStringLiteral("1");
    r.StatusStartDate = r.StatusStopDate = QDate(2020, 1, 1);
    r.CertificationExpiration = QDate(2030, 1, 1);
    r.Attendance = QByteArray(kAttendanceLength, 'A');
    return r;
}

/** Puts the records into the table and the records file, and reads the file back as the station would. */
inline bool storeRecords(const std::vector<EmployeeRecord>& records)
{
    EnsureNameCapacity();
    EmployeeTable& t = program().table;
    for (size_t i = 0; i < records.size(); ++i)
        t[qint32(i)] = records[i];
    t.NameCount = qint32(records.size());
    return WriteNamesFile() && ReadNamesFile();
}

/** The record lines of the records file (after its two header lines). */
inline QStringList recordLines(const QByteArray& file)
{
    QStringList lines = QString::fromLatin1(file).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.mid(2);
}
