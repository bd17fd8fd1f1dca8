#pragma once

#include "platform/Mail.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

/** The messages a report can go as: which text, which files. */
enum class ReportMessageKind { Body, Full, Files, BodyAndCsv, BodyAndTxt, Csv, Txt };

/** A report's text is sent whole up to this many characters; a longer one is cut there with a closing sentence. */
inline constexpr qint64 kMailBodyLimit = 2000000;

/**
 * The messages sent to one address for the attachment flags (bit 1 the text report as message text, bit 2 the
 * comma-separated file, bit 4 the text file) and the text report's size in bytes: one message while the size
 * is within the limit of the combination, separate messages above it.
 */
std::vector<ReportMessageKind> reportMessagesFor(int attachFlags, qint64 reportBytes);

/** The message text of a report: the whole text file, or its first 2000000 characters and a closing sentence. */
QString reportBody(const QByteArray& reportBytes);

/** One message of a report to `to`; `dateText` is the day's short date. */
MailMessage reportMessage(ReportMessageKind kind, const QString& to, const QString& txtPath, const QString& csvPath,
                          const QString& body, const QString& dateText);

/** The addresses of a list: split at ";", blanks around each removed, empty items skipped. */
QStringList splitAddressList(const QString& list);

/**
 * Mails a report to every address of `addresses` through the program's mail sender. Returns the message to
 * show on failure (empty on success or when there was nothing to mail); messages sent before a failure stay
 * sent and the rest are not sent. The program directory is made current again afterwards.
 */
QString mailReport(const QString& addresses, const QString& txtPath, const QString& csvPath, int attachFlags,
                   const QString& programDir);

/** Mails the one-line notice `notice`, " on " and the date as subject and as text; the failure message or empty. */
QString mailNotice(const QString& addresses, const QString& notice, const QString& programDir);
