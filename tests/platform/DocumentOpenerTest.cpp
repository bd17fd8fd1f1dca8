#include "platform/ui/DocumentOpener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {
/** Catches what would have gone to the user's browser or document viewer. */
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(scheme, this, "catchUrl");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    void catchUrl(const QUrl& url) { urls << url; }
};
} // namespace

TEST(DocumentOpener, OpensOnlyWebAddressesAndLocalFiles)
{
    ScratchDir dir;
    UrlCatcher caught;
    dir.write("Orvane750Manual.pdf", "%PDF");
    QDir().mkdir(dir.file("folder"));
    using R = DocumentOpener::Result;
    struct Case {
        QString target;
        R result;
        QUrl opened;
    } cases[] = {
        {"https://example.com/updates?v=7.28", R::Opened, QUrl("https://example.com/updates?v=7.28")},
        {"HTTP://example.com/", R::Opened, QUrl("http://example.com/")},
        {dir.file("ORVANE750MANUAL.PDF"), R::Opened, QUrl::fromLocalFile(dir.file("Orvane750Manual.pdf"))},
        {"Orvane750Manual.pdf", R::Opened, QUrl::fromLocalFile(dir.file("Orvane750Manual.pdf"))},
        {dir.file("KV2700Manual.pdf"), R::NotFound, {}},
        {"C:\\KV2700Manual.pdf", R::NotFound, {}},
        {dir.file("folder"), R::Failed, {}},
        {"", R::Failed, {}},
        {"http://", R::Failed, {}},
        {"https:///nohost", R::Failed, {}},
        {"ftp://example.com/x", R::Failed, {}},
        {"file://" + dir.file("Orvane750Manual.pdf"), R::Failed, {}},
        {"javascript:alert(1)", R::Failed, {}},
        {"mailto:someone@example.com", R::Failed, {}},
    };
    for (const Case& c : cases) {
        caught.urls.clear();
        EXPECT_EQ(documentOpener().open(c.target), c.result) << c.target.toStdString();
        if (c.result == R::Opened) {
            ASSERT_EQ(caught.urls.size(), 1) << c.target.toStdString();
            EXPECT_EQ(caught.urls[0], c.opened) << c.target.toStdString();
        } else {
            EXPECT_TRUE(caught.urls.isEmpty()) << c.target.toStdString();
        }
    }
}

#include "DocumentOpenerTest.moc"
