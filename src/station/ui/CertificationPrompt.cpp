#include "station/ui/CertificationPrompt.h"

#include "platform/Clock.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/RecordsEdit.h"
#include "records/ui/ErrMsgFrm.h"
#include "records/ui/PassForm.h"
#include "station/CertificationGate.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

// The supervisor's password, typed hidden; Cancel counts as an empty answer.
bool askExpiredPassword()
{
    Program& p = program();
    const QString entered = p.EnteredPassword;
    QPointer<PassForm> w = new PassForm(QApplication::activeWindow());
    w->setWindowTitle(QString::fromLatin1(kCertPasswordTitle));
    w->PassFormLabel->setText(QString::fromLatin1(kCertPasswordPrompt));
    w->exec();
    const QString answer = (w && !w->wasCancelled()) ? w->password() : QString();
    delete w;
    // The administrator's log-in text survives another password's question.
    p.EnteredPassword = entered;
    if (verifyPassword(p.settings.ExpiredCertPassword, answer))
        return true;
    if (!answer.isEmpty())
        messages().showTimedMessage(QString::fromLatin1(kCertIncorrectPassword), 2);
    return false;
}

// Writes the new countdown. Another station's change since the last read is read first, so it is kept.
void saveWarning(const QString& fullName, const QString& employeeID, qint16 warning)
{
    EmployeeTable& table = program().table;
    const EditResult edit = editPerson({fullName, employeeID}, [warning](EmployeeRecord& r) {
        r.CertificationWarning = warning;
        r.UpdateFlag = true;
        return QString();
    });
    table.CurrentPerson = edit.outcome == EditOutcome::ReadFailed ? table.find(fullName, employeeID) : edit.index;
}

} // namespace

bool CheckCertification()
{
    // No reload may move the table while the gate asks or writes.
    RecordsBusy busy;
    Program& p = program();
    EmployeeTable& table = p.table;
    const qint32 index = table.CurrentPerson;
    if (index < 0 || index >= table.NameCount)
        return false;
    EmployeeRecord& person = table[index];
    const QString fullName = person.FullName;
    const QString employeeID = person.EmployeeID;
    const qint32 days = certificationDaysLeft(Clock::today(), person.CertificationExpiration);
    const CertificationStep step = certificationStep(days, p.settings, person.CertificationWarning);

    switch (step.action) {
    case CertificationStep::Action::Refuse:
        ErrMsgFrm::showAlert(QString::fromLatin1(kCertExpiredText), QString::fromLatin1(kCertExpiredCaption), 0, true);
        return false;
    case CertificationStep::Action::AskPassword:
        return askExpiredPassword();
    case CertificationStep::Action::Allow:
    case CertificationStep::Action::Warn:
        break;
    }
    if (step.changed) {
        person.CertificationWarning = step.warning;
        person.UpdateFlag = true;
    }
    if (step.action == CertificationStep::Action::Warn)
        ErrMsgFrm::showAlert(certificationWarningText(days), QString::fromLatin1(kCertWarningCaption), 0, true);
    if (step.save)
        saveWarning(fullName, employeeID, step.warning);
    return true;
}
