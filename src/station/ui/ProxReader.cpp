#include "station/ui/ProxReader.h"

#include "platform/SerialPort.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "station/BadgeDecode.h"
#include "station/ui/EnrolmentWindows.h"
#include "station/ui/EntryWindow.h"
#include "station/ui/Identification.h"
#include "station/ui/PortProblem.h"
#include "station/ui/RS232Form.h"

#include <QLineEdit>

namespace {

constexpr int kReleasePollMs = 50;

} // namespace

ProxReader* ProxReader::attach(EntryWindow& form)
{
    if (auto* existing = form.findChild<ProxReader*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* reader = new ProxReader(form);
    form.setOpenReaderPort([reader] { reader->OpenProxPort(); });
    return reader;
}

ProxReader::ProxReader(EntryWindow& form) : QObject(&form), m_form(form)
{
    m_releasePoll.setInterval(kReleasePollMs);
    connect(&m_releasePoll, &QTimer::timeout, this, &ProxReader::releaseWhenFree);
    connect(m_form.ProxComm, &SerialPort::received, this, &ProxReader::ProxComm_OnComm);
    connect(m_form.Timer1, &QTimer::timeout, this, &ProxReader::Timer1_Timer);
}

void ProxReader::OpenProxPort()
{
    const Settings& s = program().settings;
    SerialPort* port = m_form.ProxComm;
    m_form.Timer1->stop();
    m_reader.configure(BadgeDecodeSettings::from(s));
    if (port->isOpen())
        port->close();
    port->setPortNumber(s.ProximityComport);
    if (port->isOpen())
        port->close();
    port->setInputLength(0);
    const std::optional<ProxPortSettings> framing = proxPortSettings(s.BarCodeFlag);
    if (!framing)
        return;
    port->setNullDiscard(framing->discardNull);
    if (!port->setSettings(framing->portSettings) || !port->open()) {
        // The station runs on without its reader, but must not look ready for badges.
        showSerialPortProblem(s.ProximityComport);
        return;
    }
    port->readAll();
}

void ProxReader::ProxComm_OnComm()
{
    holdIfBusy();
    act(m_reader.received([this] { return m_form.ProxComm->readAll(); }));
}

void ProxReader::Timer1_Timer()
{
    m_form.Timer1->stop();
    holdIfBusy();
    act(m_reader.timerFired([this] { return m_form.ProxComm->readAll(); }));
}

bool ProxReader::busy() const
{
    // A judgement may wait for the records file or the tester port and let events run meanwhile.
    return m_handling || recordsBusy() || program().Judging;
}

bool ProxReader::holdIfBusy()
{
    if (!busy())
        return m_reader.held();
    if (!m_reader.held())
        m_reader.hold();
    if (!m_releasePoll.isActive())
        m_releasePoll.start();
    return true;
}

void ProxReader::releaseWhenFree()
{
    if (!m_reader.held()) {
        m_releasePoll.stop();
        return;
    }
    if (busy())
        return;
    m_releasePoll.stop();
    act(m_reader.release([this] { return m_form.ProxComm->readAll(); }));
}

void ProxReader::act(const ReaderStep& first)
{
    ReaderStep step = first;
    for (;;) {
        applyPortStep(step);
        if (!handleResult(step.result))
            return;
        // The last reading that came in meanwhile is taken now.
        if (busy()) {
            holdIfBusy();
            return;
        }
        step = m_reader.release([this] { return m_form.ProxComm->readAll(); });
    }
}

void ProxReader::applyPortStep(const ReaderStep& step)
{
    if (step.reopenPort) {
        // The RW-400 answers one card per opening; what it sent is already in the buffer.
        // A port that fails to open stays closed, so no later reading comes to say it again.
        SerialPort* port = m_form.ProxComm;
        if (port->isOpen()) {
            port->close();
            if (!port->open())
                showSerialPortProblem(port->portNumber());
        }
    }
    if (step.startTimerMs > 0) {
        m_form.Timer1->setInterval(step.startTimerMs);
        m_form.Timer1->start();
    }
}

bool ProxReader::handleResult(const BadgeResult& result)
{
    using Kind = BadgeResult::Kind;
    QLineEdit* entry = m_form.NameOrIDText;
    switch (result.kind) {
    case Kind::None:
    case Kind::Waiting:
        return false;
    case Kind::Partial:
        entry->setText(result.entryText);
        return false;
    case Kind::Ignored:
        entry->clear();
        return true;
    case Kind::Rejected:
    case Kind::Number:
    case Kind::Code:
        break;
    }

    // Everything that follows may show windows: later readings wait in the buffer until it is over.
    m_handling = true;
    m_reader.hold();
    if (result.kind == Kind::Rejected) {
        if (result.closesTestWindow)
            closeWaitingTest();
        showBadgeNotice(result.notice);
    } else {
        entry->setText(result.entryText);
        if (result.closesTestWindow)
            closeWaitingTest();
        identify(result);
    }
    entry->clear();
    m_handling = false;
    return true;
}

void ProxReader::closeWaitingTest()
{
    if (program().TestActive == 0)
        return;
    if (RS232Form* open = RS232Form::openWindow())
        open->requestClose();
}

void ProxReader::identify(const BadgeResult& result)
{
    // From the look-up to the start of the test the table must not be re-read under the index.
    RecordsBusy busy;
    Program& p = program();
    EmployeeTable& table = p.table;
    const bool byNumber = result.kind == BadgeResult::Kind::Number;
    table.CurrentPerson = -1;
    qint32 index = byNumber ? badge::findBadgeNumber(table, result.number) : badge::findBadgeCode(table, result.code);
    if (index < 0) {
        if (p.settings.AddUnknownID != 0) {
            QString code = result.code;
            index = AddUnknownBadge(code, byNumber ? BadgeMatch::Number : BadgeMatch::Text);
        } else {
            index = badge::fallbackRecord(table);
        }
    }
    table.CurrentPerson = index;
    if (index < 0 || index >= table.NameCount) {
        table.CurrentPerson = -1;
        showBadgeNotice(badge::notFoundNotice(result.source, p.settings));
        return;
    }
    const BadgeNotice refusal = badge::expiredNotice(result.source);
    identifyPerson(index, &refusal);
}
