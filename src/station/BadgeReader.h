#pragma once

#include "records/Settings.h"
#include "station/BadgeDecode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

/** How the reader port is set up and driven in one reader mode. */
struct ProxPortSettings {
    /** The serial layer's settings text, "9600,n,8,1". */
    QString portSettings;
    bool discardNull = true;
    /** 0: a read takes everything waiting. */
    int inputLength = 0;
    /** Append what is waiting at every receive event. */
    bool readOnReceive = true;
    /** Handle the buffer at once after each receive event. */
    bool handleOnReceive = false;
    /** Reader delay (Timer1) started by the first receive event of a burst; 0 for none. */
    int delayMs = 0;
    /** Read what is waiting only when the delay ends. */
    bool readOnTimer = false;
    /** Close and reopen the port after every reading, keeping the buffer. */
    bool reopenOnTimer = false;

    bool operator==(const ProxPortSettings&) const = default;
};

/** The reader port's set-up for a BarCodeFlag; none for the modes without a reader port. */
std::optional<ProxPortSettings> proxPortSettings(qint16 barCodeFlag);

/** The settings the decoders read, taken at once so that a reading is decoded under one set. */
struct BadgeDecodeSettings {
    qint16 mode = 0;
    qint16 skipProxBits = 0;
    qint16 useProxMiddleBits = 0;
    qint16 barcodeUseCount = 0;
    qint16 barcodeSkipCount = 0;
    bool noNumbers = false;

    static BadgeDecodeSettings from(const Settings& settings);
    bool casiLongRecord() const { return useProxMiddleBits > badge::kCasiLongAbove; }
};

/**
 * The bytes received from the reader until a reading is handled, one character per byte. A line that
 * never ends keeps only its last kLimit bytes, so a babbling reader cannot grow it without bound.
 */
class ReaderBuffer {
public:
    static constexpr qsizetype kLimit = 32767;

    void append(QByteArrayView bytes);
    /** Moves the reading out and leaves the buffer empty. */
    QByteArray take();
    /**
     * Moves the first complete line out, its line ends included, and keeps what follows for the next reading;
     * empty when no line has ended yet.
     */
    QByteArray takeLine();
    /** Whether a line has ended in the buffer. */
    bool hasLine() const;
    void clear() { m_bytes.clear(); }
    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

/** What a handled buffer asks of the window. */
struct BadgeResult {
    enum class Kind {
        None,     // nothing was handled (a mode without this handler)
        Waiting,  // too short yet: the buffer stays, nothing is shown
        Partial,  // a line without its end: the buffer stays, the entry box shows entryText
        Ignored,  // dropped without a word (the RW-400's "no card", an empty general line)
        Rejected, // show notice; the entry box is emptied
        Number,   // identify by the numeric badge `number`
        Code,     // identify by the text badge `code` (general RS-232)
    };
    Kind kind = Kind::None;
    /** The entry box's text: the line so far, or the decoded reading while it is identified. */
    QString entryText;
    quint64 number = 0;
    /** The text handed to enrolment: the badge number in decimal, or the cut code. */
    QString code;
    BadgeNotice notice;
    BadgeSource source = BadgeSource::Prox;
    /** A complete reading closes a test window that waits for the tester before anything else. */
    bool closesTestWindow = false;

    bool complete() const { return kind == Kind::Number || kind == Kind::Code; }
    /** A whole reading that the window answers: a badge to identify, or a message. */
    bool answered() const { return complete() || kind == Kind::Rejected; }
};

/**
 * Handles the buffer as the reader of `settings.mode` does (HID, Casi, RW-400 or general RS-232). A complete
 * or rejected reading is moved out of the buffer before the result is returned; an incomplete one stays.
 */
BadgeResult handleReaderBuffer(ReaderBuffer& buffer, const BadgeDecodeSettings& settings);

/**
 * Handles every reading waiting in the buffer and returns the last complete one (a badge or a message), so that
 * a burst of readings is answered once; the readings before it are dropped. Without a complete one, what the
 * buffer asks (waiting, a line so far, ignored). What follows the last complete line stays in the buffer.
 */
BadgeResult lastReading(ReaderBuffer& buffer, const BadgeDecodeSettings& settings);

/** What one event of the reader port asks of the window; act on it in this order. */
struct ReaderStep {
    /** Close and reopen the port (not OpenProxPort: the buffer is kept). */
    bool reopenPort = false;
    /** Start the reader delay timer with this interval; 0 leaves it. */
    int startTimerMs = 0;
    BadgeResult result;
};

/**
 * The reader port's receive and delay events for one mode. The window passes how to read what is waiting
 * (called only where the mode reads) and acts on the step. While held (a window that a reading opened is up, or
 * an identification or judgement runs), bytes are collected and only the last complete reading that arrives is
 * kept; release() hands it out, so that a burst of readings never queues an answer for each.
 */
class BadgeReader {
public:
    using ReadWaiting = std::function<QByteArray()>;

    /** A fresh start for OpenProxPort: new settings, an empty buffer, no delay pending. */
    void configure(const BadgeDecodeSettings& settings);
    const BadgeDecodeSettings& settings() const { return m_settings; }
    const ReaderBuffer& buffer() const { return m_buffer; }

    /** The port's receive event (also its line-change and error events). */
    ReaderStep received(const ReadWaiting& readWaiting);
    /** The reader delay timer has run out (the window stops it). */
    ReaderStep timerFired(const ReadWaiting& readWaiting);

    void hold() { m_held = true; }
    /**
     * Ends a hold and hands out the last complete reading that arrived meanwhile, if any. Bytes that arrived
     * meanwhile and complete no reading are dropped with the rest. `readWaiting`, where given, fetches what
     * the port holds but has not announced: a port does not report bytes that arrive while its own receive
     * event is still being handled.
     */
    ReaderStep release(const ReadWaiting& readWaiting = {});
    bool held() const { return m_held; }
    bool delayPending() const { return m_delayPending; }
    /** Whether a complete reading that arrived while held waits for release(). */
    bool readingKept() const { return m_kept.has_value(); }

private:
    /** While held: the complete readings in the buffer replace the kept one. */
    void keepLastComplete();

    BadgeDecodeSettings m_settings;
    ReaderBuffer m_buffer;
    std::optional<BadgeResult> m_kept;
    bool m_delayPending = false;
    bool m_held = false;
    bool m_arrivedWhileHeld = false;
};
