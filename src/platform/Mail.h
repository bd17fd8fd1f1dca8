#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/**
 * Mail of the station: one message to one recipient, composed as MIME and handed to the system's sendmail
 * interface, which reaches whatever relay the machine is configured for.
 */
struct MailMessage {
    QString to;
    QString subject;
    /** The message text; sent as Windows-1252. */
    QString text;
    /** Paths of the files attached, in order; each is named by its file name. */
    QStringList attachments;
};

/**
 * True for a plain mail address (no display name, no angle brackets): an "@", no blanks, control characters or
 * commas, not beginning with "-".
 */
bool isPlainMailAddress(const QString& address);

/** The station's user at its host name, the sender when the system's mail configuration names none. */
QString defaultMailFrom();

/**
 * The message in MIME form: the subject encoded for headers, the text as windows-1252, the attachments in
 * base64 with their content types. False, with the reason, when an attachment cannot be read.
 */
bool composeMail(const MailMessage& message, const QString& from, QByteArray& mime, QString* error = nullptr);

/** Sends messages; the program's sender goes through sendmail, tests install one that records them. */
class MailSender {
public:
    virtual ~MailSender() = default;
    /** True when the message was accepted for delivery; false with the reason otherwise. */
    virtual bool send(const MailMessage& message, QString* error) = 0;
};

/**
 * Hands each message to `sendmail -i -- ADDRESS`, started with an argument list. Window events keep running
 * while it waits, so the station goes on working while a slow relay answers; a run that exceeds the time limit
 * is killed and counts as a failure, as does any exit status but 0.
 */
class SendmailSender : public MailSender {
public:
    static constexpr int kDefaultTimeLimitMs = 120000;
    explicit SendmailSender(QString program = QStringLiteral("/usr/sbin/sendmail"),
                            int timeLimitMs = kDefaultTimeLimitMs);
    bool send(const MailMessage& message, QString* error) override;

private:
    QString m_program;
    int m_timeLimitMs;
};

/** The program's sender. */
MailSender& mailSender();
/** Null restores the sendmail sender. */
void setMailSender(MailSender* sender);
