/*
 * Drives passIdentificationGates through a table of cases on a fixed date. Each case stores two
 * records and sets the second one's attendance letter for today and its certificate's days left.
 * It then asks for an index and compares the returned index and every question shown with the
 * expected ones. A passed gate returns the index asked for; a refusal, a missing record or an
 * index of -1 returns -1. An 'X' refuses before the certificate is looked at, even when both would
 * refuse.
 */
#include "station/IdentificationGates.h"

#include "platform/Clock.h"
#include "records/Program.h"
#include "station/TypedEntry.h"
#include "support/ScriptedStationQuestions.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 3, 10);

TEST(IdentificationGates, AttendanceThenCertificationDecideWhoIsTested)
{
    ScratchDir dir;
    FakeMessages shown;
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    program().settings.NamesPath = dir.file("NAMES.TXT");
    // With this setting a certificate past its date is refused with the alert held in refused, as
    // the certificate case expects.
    program().settings.ExpiredCertAccess = 1;
    BadgeNotice readerRefusal;
    readerRefusal.timed = true;
    readerRefusal.text = "expired at the reader";
    readerRefusal.seconds = 3;
    const QString refused = "alert Certificate Expired|0|1: Sorry, your training certification has expired.  Please "
                            "see your supervisor.";
    const struct {
        const char* name;
        char attendance;   // today's letter
        qint32 certDays;   // days left on the certificate
        bool readerNotice; // a reader path's own refusal form
        qint32 index;      // asked for
        QStringList asked;
        qint32 tested;
    } cases[] = {
        {"let through", 'A', 100, false, 1, {}, 1},
        {"leave status X, standard box",
         'X',
         100,
         false,
         1,
         {"message: " + QString::fromLatin1(kAttendanceExpiredText)},
         -1},
        {"leave status X, the reader's form", 'X', 100, true, 1, {"timed 3: expired at the reader"}, -1},
        {"X is checked before the certificate",
         'X',
         -5,
         false,
         1,
         {"message: " + QString::fromLatin1(kAttendanceExpiredText)},
         -1},
        {"certificate refused", 'A', -5, false, 1, {refused}, -1},
        {"no such record", 'A', 100, false, 2, {}, -1},
        {"no record at all", 'A', 100, false, -1, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeRecord arlo = person("Pellwick", "Arlo", "12-345");
        // Attendance is indexed from zero, so today's letter sits at day of year minus one; the
        // next assertion checks that attendanceOn reads the same slot once the records are stored.
        arlo.Attendance[kToday.dayOfYear() - 1] = c.attendance;
        arlo.CertificationExpiration = kToday.addDays(c.certDays);
        ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "7"), arlo}));
        ASSERT_EQ(program().table[1].attendanceOn(kToday.dayOfYear()), c.attendance);
        ScriptedStationQuestions q;
        // Only the cases that want the reader's own refusal form pass a notice; a null notice
        // gives the standard message box.
        EXPECT_EQ(passIdentificationGates(q, c.index, c.readerNotice ? &readerRefusal : nullptr), c.tested);
        EXPECT_EQ(q.asked, c.asked);
    }
    Clock::reset();
}

} // namespace
