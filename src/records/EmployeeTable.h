#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <vector>

/** One employee: one line of the employee records file (FullName and BadgeNumber are derived when read). */
struct EmployeeRecord {
    QString LastName;
    QString FirstName;
    QString FullName;    // LastName + ", " + FirstName
    QString EmployeeID;  // optionally "<work group>-<id>"
    QString BadgeNumber; // after ":" in the file, else after the ID's first "-", else the whole ID
    float WristMin = -1;
    float WristMax = -1;
    float FootMin = -1;
    float FootMax = -1;
    qint16 WristEnable = -1;
    qint16 FootEnable = 0;
    QString LeaveStatus;
    QDate StatusStartDate;
    QDate StatusStopDate;
    QString CertificationType;
    QDate CertificationExpiration;
    /** 372 letters, one per day of the current year from 1 January; kept as the file's bytes. */
    QByteArray Attendance;
    qint16 CertificationWarning = 0;
    QString UserPassword;
    bool UpdateFlag = false;

    /** The text of the ID before its first "-", empty when it has none. */
    QString workGroup() const;
    /** The attendance letter of day `dayOfYear` (1 = 1 January), or 0 outside the string. */
    char attendanceOn(int dayOfYear) const;
};

/** The badge that an ID alone gives: its text after the first "-", or the whole ID when it has none. */
QString badgeFromID(const QString& employeeID);

constexpr int kAttendanceLength = 372;
constexpr qint32 kNameCapacity = 100000;

/**
 * The program-wide table. Slots 0..NameCapacity exist; NameCount of them are valid. Slots beyond NameCount
 * keep what an earlier read left there and are never written. A slot is made when it is first written (room for
 * all of them is kept, so references stay valid); a slot never made reads as an empty record.
 */
struct EmployeeTable {
    std::vector<EmployeeRecord> records;
    /** The slots into which a read is parsed (made as reads fill them); a complete read swaps them with `records`. */
    std::vector<EmployeeRecord> spare;
    qint32 NameCapacity = 0;
    qint32 NameCount = 0;
    qint32 CurrentPerson = -1;

    EmployeeRecord& operator[](qint32 i)
    {
        makeSlots(i + 1);
        return records[static_cast<size_t>(i)];
    }
    const EmployeeRecord& operator[](qint32 i) const
    {
        return static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)] : emptyRecord();
    }
    /** Makes slots 0 to `count` - 1 where they are not made yet. */
    void makeSlots(qint32 count)
    {
        if (count > 0 && static_cast<size_t>(count) > records.size())
            records.resize(static_cast<size_t>(count));
    }
    /** Index of the valid record with this full name and ID, -1 when there is none (a person carried by identity). */
    qint32 find(const QString& fullName, const QString& employeeID) const;

private:
    static const EmployeeRecord& emptyRecord();
};
