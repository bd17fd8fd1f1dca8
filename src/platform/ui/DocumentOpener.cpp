#include "platform/ui/DocumentOpener.h"

#include "platform/ProcessStarter.h"
#include "platform/Replaceable.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// xdg-open's status for a file that does not exist.
constexpr int kOpenerFileMissing = 2;

void openWithDesktop(const QString& target, std::function<void(DocumentOpener::Result)> done)
{
    processStarter().startOpener(QStringLiteral("xdg-open"), {target}, [done = std::move(done)](OpenerResult r) {
        if (r.started)
            done(DocumentOpener::Result::Opened);
        else
            done(r.exitCode == kOpenerFileMissing ? DocumentOpener::Result::NotFound : DocumentOpener::Result::Failed);
    });
}

} // namespace

void DocumentOpener::open(const QString& target, std::function<void(Result)> done)
{
    if (target.isEmpty())
        return done(Result::Failed);
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(target);
    if (m.hasMatch()) {
        // A one-letter scheme would be a drive letter; that is a (missing) file below, not an address.
        const QString name = m.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return done(Result::Failed);
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return done(Result::Failed);
        return openWithDesktop(url.toString(QUrl::FullyEncoded), std::move(done));
    }
    const QFileInfo file(resolveFileNoCase(QDir::current().absoluteFilePath(target)));
    if (!file.exists())
        return done(Result::NotFound);
    if (!file.isFile())
        return done(Result::Failed);
    // An absolute path, so that a name beginning with "-" is never taken for an option of the opener.
    openWithDesktop(file.absoluteFilePath(), std::move(done));
}

namespace {
Replaceable<DocumentOpener> g_opener;
} // namespace

DocumentOpener& documentOpener()
{
    return g_opener.current();
}

void setDocumentOpener(DocumentOpener* opener)
{
    g_opener.replace(opener);
}
