#include "platform/ui/DocumentOpener.h"

#include "platform/TextFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

DocumentOpener::Result DocumentOpener::open(const QString& target)
{
    if (target.isEmpty())
        return Result::Failed;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(target);
    if (m.hasMatch()) {
        // A one-letter scheme would be a drive letter; that is a (missing) file below, not an address.
        const QString name = m.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return Result::Failed;
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return Result::Failed;
        return QDesktopServices::openUrl(url) ? Result::Opened : Result::Failed;
    }
    const QFileInfo file(resolveFileNoCase(QDir::current().absoluteFilePath(target)));
    if (!file.exists())
        return Result::NotFound;
    if (!file.isFile())
        return Result::Failed;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? Result::Opened : Result::Failed;
}

namespace {
DocumentOpener g_real;
DocumentOpener* g_opener = &g_real;
} // namespace

DocumentOpener& documentOpener()
{
    return *g_opener;
}

void setDocumentOpener(DocumentOpener* opener)
{
    g_opener = opener ? opener : &g_real;
}
