#pragma once

#include "records/Settings.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

class StationQuestions;

/** What the certification gate does for one identification, decided from the days left and the settings. */
struct CertificationStep {
    enum class Action {
        Allow,       // the test may start, nothing shown
        Refuse,      // the expired refusal, no test
        AskPassword, // the supervisor's password decides
        Warn,        // the will-expire-soon warning, then the test
    };
    Action action = Action::Allow;
    /** The person's CertificationWarning after this identification. */
    qint16 warning = 0;
    /** True when the warning changed: the record is marked as changed at this station. */
    bool changed = false;
    /** True when the change is written to the records file now. */
    bool save = false;

    bool operator==(const CertificationStep&) const = default;
};

/**
 * Calendar days from `today` to `expiration`, negative once it has passed, 0 on the day itself. A date never
 * set counts as the zero date the records file writes for it (12/30/1899), so it reads as long expired.
 */
qint32 certificationDaysLeft(const QDate& today, const QDate& expiration);

/**
 * The gate's decision. Expired certificates follow ExpiredCertAccess; inside the warning period the per-person
 * countdown `warning` is started at CertWarningDays and stepped down by CertWarningInterval at each warning
 * (kept between 0 and 32767); outside it a running countdown is cleared once. Only an interval above 0, and
 * the clearing, write the file.
 */
CertificationStep certificationStep(qint32 daysLeft, const Settings& settings, qint16 warning);

/** The warning text: the days written with a leading blank, so two blanks stand after "in" for 5 days. */
QString certificationWarningText(qint32 daysLeft);

extern const char* const kCertExpiredCaption;
extern const char* const kCertExpiredText;
extern const char* const kCertPasswordTitle;
extern const char* const kCertPasswordPrompt;
extern const char* const kCertIncorrectPassword;
extern const char* const kCertWarningCaption;

/**
 * The certification gate for CurrentPerson, after the attendance check and before the test: an expired
 * certificate is let through, refused or needs the supervisor's password, as ExpiredCertAccess says; one that
 * expires soon is warned at the person's countdown, which is saved in the records file. Returns whether the
 * test may start. CurrentPerson names the same person afterwards, found again by name and ID after a re-read
 * (-1 when the person has gone from the file meanwhile).
 */
bool CheckCertification(StationQuestions& questions);
