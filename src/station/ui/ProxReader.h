#pragma once

#include "station/BadgeReader.h"

#include <QObject>
#include <QTimer>

class EntryWindow;

/**
 * The serial badge reader of the main window: opens ProxComm for the reader mode, takes its receive events and
 * the reader delay (Timer1), and turns each complete reading into a person, a test, or a message. Of the readings
 * that arrive while a reading's window is up, or an identification or a judgement runs, the last one waits until
 * that has ended; the others are dropped.
 */
class ProxReader : public QObject {
    Q_OBJECT
public:
    /** Connects the reader to `form`'s ProxComm and Timer1 and makes it the form's port opener (once per form). */
    static ProxReader* attach(EntryWindow& form);

    /** (Re)opens the reader port with the current BarCodeFlag, port number and framing; says so when it cannot. */
    void OpenProxPort();
    /** The receive event of ProxComm (also raised for line changes and errors). */
    void ProxComm_OnComm();
    /** The reader delay has run out. */
    void Timer1_Timer();

    const BadgeReader& reader() const { return m_reader; }

private:
    explicit ProxReader(EntryWindow& form);
    /** Acts on a step and then on the reading that waited meanwhile, if one did. */
    void act(const ReaderStep& first);
    void applyPortStep(const ReaderStep& step);
    /** True when a reading was taken (and handled), so that the next waiting one may follow. */
    bool handleResult(const BadgeResult& result);
    bool busy() const;
    void identify(const BadgeResult& result);
    void closeWaitingTest();
    /** Holds the reader while something that must not be interrupted runs; true when it is held. */
    bool holdIfBusy();
    void releaseWhenFree();

    EntryWindow& m_form;
    BadgeReader m_reader;
    // Watches for the end of the operation that holds the reader; nothing tells us when it ends.
    QTimer m_releasePoll;
    bool m_handling = false;
};
