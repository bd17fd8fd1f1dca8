#include "station/PassLabel.h"

#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/LabelPrinter.h"
#include "platform/TextFile.h"
#include "records/DateText.h"
#include "records/Messages.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace passlabel {

namespace {

/**
 * Outside text as a label printer may receive it: control characters go, and the command prefixes of a
 * label printer ("^" and "~") become blanks, so that a name can never be a printer command.
 */
QString labelSafe(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    for (QChar& c : text)
        if (c == u'^' || c == u'~')
            c = u' ';
    return text;
}

QString replaceMarker(const QString& line, qsizetype at, qsizetype markerLength, const QString& value)
{
    return trimBlanks(QStringView(line).first(at)).toString() + value + line.sliced(at + markerLength);
}

} // namespace

QString stampText(const QDateTime& at)
{
    return labelSafe(at.time().toString(QStringLiteral("HH:mm:ss")) + u' ' + FormatShortDate(at.date()));
}

QString nameText(const EmployeeRecord& person)
{
    return labelSafe(person.FirstName + u' ' + person.LastName);
}

std::optional<QString> templateLine(const QString& line, const QString& stamp, const QString& name)
{
    if (line.contains(u';'))
        return std::nullopt;
    if (const qsizetype at = line.indexOf(kDateMarker); at >= 0)
        return replaceMarker(line, at, kDateMarker.size(), stamp);
    if (const qsizetype at = line.indexOf(kNameMarker); at >= 0)
        return replaceMarker(line, at, kNameMarker.size(), name);
    return line;
}

QStringList builtInLines(const QString& stamp, const QString& name)
{
    return {QStringLiteral("ESD FOOTWEAR TEST"), QStringLiteral("   PASS"), stamp, name, QString(), QString()};
}

} // namespace passlabel

namespace {

const QString kPrintError = QStringLiteral("Error printing to Zebra printer");

void printTemplateLabel(const QString& templatePath, const QString& stamp, const QString& name)
{
    const QString path = QFileInfo(resolveFileNoCase(templatePath)).absoluteFilePath();
    TextLineReader reader(path);
    if (!reader.open()) {
        messages().showTimedMessage(QStringLiteral("Error opening file") + path);
        return;
    }
    QStringList lines;
    QString line;
    while (reader.readLine(line)) {
        if (auto printed = passlabel::templateLine(line, stamp, name))
            lines.append(*printed);
    }
    const bool readFailed = reader.failed();
    reader.close();
    // A template that could not be read whole is never sent: half a label-printer program can leave the
    // printer waiting for the rest.
    if (readFailed) {
        messages().showTimedMessage(QStringLiteral("Error reading file") + path);
        return;
    }
    if (!labelPrinter().printJob(lines))
        messages().showTimedMessage(kPrintError);
}

} // namespace

void PrintPassLabel(const EmployeeRecord& person, qint16 tagType, const QString& templatePath)
{
    if (tagType != 1 && tagType != 2)
        return;
    const QString stamp = passlabel::stampText(Clock::now());
    const QString name = passlabel::nameText(person);
    if (tagType == 1) {
        printTemplateLabel(templatePath, stamp, name);
        return;
    }
    // The built-in tag has no message of its own; the one printing message tells the operator the tag is missing.
    if (!labelPrinter().printJob(passlabel::builtInLines(stamp, name)))
        messages().showTimedMessage(kPrintError);
}
