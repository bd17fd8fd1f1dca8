/*
 * Tests the mailing of scheduled reports and notices through a fake sender that registers itself
 * for its own lifetime and records each message it is given. A report yields one or more messages
 * according to its attach flags and its size, with subjects and texts naming the file and the day,
 * and a body cut at kMailBodyLimit. Each function returns an empty string on success or an error
 * text naming the failing address or file; a send failure stops the addresses after it. Every case
 * builds a fresh scratch pair of report files so sizes and contents do not carry over between
 * cases.
 */
#include "setup/SchedulerMail.h"

#include "platform/Clock.h"
#include "records/DateText.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

/** Records the messages; fails the send to `failAt` (0-based) when set. */
class FakeMailSender final : public MailSender {
public:
    FakeMailSender() { setMailSender(this); }
    ~FakeMailSender() override { setMailSender(nullptr); }
    // Fails exactly one send, the one at index `failAt`, then sets it to -1 so later sends
    // succeed; e.g. with failAt 1 the first message is kept and the second is refused.
    bool send(const MailMessage& message, QString* error) override
    {
        if (int(sent.size()) == failAt) {
            *error = "relay refused";
            failAt = -1;
            return false;
        }
        sent.push_back(message);
        return true;
    }
    std::vector<MailMessage> sent;
    int failAt = -1;
};

// Scratch directory holding DAILY.TXT of the given size, all 'r' bytes, and a small CSV; `txt` and
// `csv` are declared after `dir`, so it exists when they are built.
struct Pair {
    ScratchDir dir;
    QString txt = dir.file("DAILY.TXT");
    QString csv = dir.file("DAILY.CSV");
    explicit Pair(qint64 txtBytes)
    {
        dir.write("DAILY.TXT", QByteArray(txtBytes, 'r'));
        dir.write("DAILY.CSV", "a, b\r\n");
    }
};

} // namespace

TEST(SchedulerMailTest, TheAttachFlagsAndTheReportSizeChooseTheMessagesAtEachLimit)
{
    struct Case {
        int flags;
        qint64 bytes;
        // per message: "b" body as text, then the attachments "c" and "t"
        std::vector<const char*> messages;
    };
    // Flag 1 puts the report text in the body, 2 attaches the CSV and 4 the text file; e.g. flags
    // 3 at 1000000 bytes is one message, while at 1000001 bytes the body and the CSV go as
    // separate messages.
    const Case cases[] = {
        {0, 10, {}},           {1, 10, {"b"}},
        {2, 10, {"-c"}},       {4, 10, {"-t"}},
        {3, 1000000, {"bc"}},  {3, 1000001, {"b", "-c"}},
        {5, 1000000, {"bt"}},  {5, 1000001, {"b", "-t"}},
        {6, 1000000, {"-ct"}}, {6, 1000001, {"-c", "-t"}},
        {7, 330000, {"bct"}},  {7, 330001, {"b", "-c", "-t"}},
        {11, 10, {"bc"}}, // only the three low bits count
    };
    for (const Case& c : cases) {
        Pair files(c.bytes);
        FakeMailSender sender;
        EXPECT_EQ(mailReport("qa@localhost", files.txt, files.csv, c.flags, files.dir.path()), "");
        std::vector<std::string> got;
        for (const MailMessage& m : sender.sent) {
            // Messages without the report in the body start with "See attached", which marks them
            // "-" in the shape string.
            std::string shape = m.text.startsWith("See attached") ? "-" : "b";
            for (const QString& a : m.attachments)
                shape += a == files.csv ? 'c' : (a == files.txt ? 't' : '?');
            got.push_back(shape);
            EXPECT_EQ(m.to, "qa@localhost");
        }
        EXPECT_EQ(got, std::vector<std::string>(c.messages.begin(), c.messages.end()))
            << "flags " << c.flags << ", " << c.bytes << " bytes";
    }
}

TEST(SchedulerMailTest, SubjectsAndTextsNameTheReportAndTheDay)
{
    // A fixed clock makes the date in the subjects known; it is reset before the checks.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    Pair files(20);
    FakeMailSender sender;
    const QString date = FormatShortDate(QDate(2026, 3, 9));
    EXPECT_EQ(mailReport("qa@localhost", files.txt, files.csv, 6, files.dir.path()), "");
    EXPECT_EQ(mailReport("qa@localhost", files.txt, files.csv, 2, files.dir.path()), "");
    EXPECT_EQ(mailReport("qa@localhost", files.txt, files.csv, 5, files.dir.path()), "");
    EXPECT_EQ(mailNotice("qa@localhost", "LogSort was run", files.dir.path()), "");
    Clock::reset();
    ASSERT_EQ(sender.sent.size(), 4u);
    // A message with two attachments has no "is attached" in its subject, while a single
    // attachment or a body does.
    EXPECT_EQ(sender.sent[0].subject, files.txt + " for " + date);
    EXPECT_EQ(sender.sent[0].text, "See attached files");
    EXPECT_EQ(sender.sent[1].subject, files.csv + " for " + date + " is attached");
    EXPECT_EQ(sender.sent[1].text, "See attached .csv file");
    EXPECT_EQ(sender.sent[2].subject, files.txt + " for " + date + " is attached");
    EXPECT_EQ(sender.sent[2].text, QString(20, 'r'));
    EXPECT_EQ(sender.sent[3].subject, "LogSort was run on " + date);
    EXPECT_EQ(sender.sent[3].text, "LogSort was run on " + date);
    EXPECT_TRUE(sender.sent[3].attachments.isEmpty());
}

TEST(SchedulerMailTest, AReportLongerThanTheBodyLimitIsCutWithItsClosingSentence)
{
    Pair files(kMailBodyLimit + 1);
    FakeMailSender sender;
    EXPECT_EQ(mailReport("qa@localhost", files.txt, files.csv, 1, files.dir.path()), "");
    ASSERT_EQ(sender.sent.size(), 1u);
    const QString sentence = " Remainder of report was too long to send.  This is the first 2000000 characters.  "
                             "Please see attachment.";
    // The body is cut to exactly kMailBodyLimit characters and the closing sentence is appended.
    EXPECT_EQ(sender.sent[0].text.size(), kMailBodyLimit + sentence.size());
    EXPECT_TRUE(sender.sent[0].text.endsWith(sentence));
    // Exactly at the limit the text goes whole.
    EXPECT_EQ(reportBody(QByteArray(kMailBodyLimit, 'r')).size(), kMailBodyLimit);
}

TEST(SchedulerMailTest, AddressListsAreSplitAtSemicolonsWithoutBlanksOrEmptyItems)
{
    // Blanks around addresses and empty items between semicolons are dropped.
    EXPECT_EQ(splitAddressList(" a1@x.example ; b2@x.example;"), QStringList({"a1@x.example", "b2@x.example"}));
    EXPECT_EQ(splitAddressList(";; c@x.example ;;"), QStringList({"c@x.example"}));
    Pair files(10);
    FakeMailSender sender;
    EXPECT_EQ(mailReport("a1@x.example ; b2@x.example;", files.txt, files.csv, 7, files.dir.path()), "");
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0].to, "a1@x.example");
    EXPECT_EQ(sender.sent[1].to, "b2@x.example");
    // Three characters or fewer mail nothing.
    EXPECT_EQ(mailReport("no ", files.txt, files.csv, 7, files.dir.path()), "");
    EXPECT_EQ(mailNotice("a@b", "LogSort was run", files.dir.path()), "");
    EXPECT_EQ(sender.sent.size(), 2u);
}

TEST(SchedulerMailTest, AFailureStopsTheRestAndKeepsWhatWasSent)
{
    struct Case {
        const char* list;
        int failAt;
        const char* report;
        const char* notice;
        size_t sent;
    };
    // Refused by the sender: the first address stays sent and the third is never tried.
    const Case cases[] = {
        {"a@x.example;b@x.example;c@x.example", 1, " Error1 sending email to b@x.example",
         " Error2 sending message to email address b@x.example", 1},
        // Not a plain address: an error of that address; the one before stays sent.
        {"a@x.example;-oQ/tmp@x.example;c@x.example", -1, " Error1 sending email to -oQ/tmp@x.example",
         " Error2 sending message to email address -oQ/tmp@x.example", 1},
        {"a@x.example;Name <b@x.example>", -1, " Error1 sending email to Name <b@x.example>",
         " Error2 sending message to email address Name <b@x.example>", 1},
        {"nobody-here", -1, " Error1 sending email to nobody-here",
         " Error2 sending message to email address nobody-here", 0},
        // A comma is no separator: such an address would mail a silent copy to the one after the comma.
        {"alice@example.com,eve@example.com", -1, " Error1 sending email to alice@example.com,eve@example.com",
         " Error2 sending message to email address alice@example.com,eve@example.com", 0},
        {"a@x.example;b@x.example,c@x.example", -1, " Error1 sending email to b@x.example,c@x.example",
         " Error2 sending message to email address b@x.example,c@x.example", 1},
    };
    for (const Case& c : cases) {
        Pair files(10);
        // The working directory is moved away before each case; the check after the block shows
        // mailing leaves the program directory current.
        QDir::setCurrent(QDir::tempPath());
        {
            FakeMailSender sender;
            sender.failAt = c.failAt;
            EXPECT_EQ(mailReport(c.list, files.txt, files.csv, 1, files.dir.path()), c.report);
            EXPECT_EQ(sender.sent.size(), c.sent) << c.list;
        }
        EXPECT_EQ(QDir::current(), QDir(files.dir.path())) << "the program directory is current again";
        FakeMailSender sender;
        sender.failAt = c.failAt;
        EXPECT_EQ(mailNotice(c.list, "SendNames was run", files.dir.path()), c.notice);
        EXPECT_EQ(sender.sent.size(), c.sent) << c.list;
    }
}

TEST(SchedulerMailTest, AMissingTextReportSendsNothingEvenForTheCsvAlone)
{
    ScratchDir dir;
    dir.write("DAILY.CSV", "a, b\r\n");
    FakeMailSender sender;
    // Asked only for the CSV (flag 2), the missing text file still sends nothing and returns the
    // open error.
    EXPECT_EQ(mailReport("qa@localhost", dir.file("DAILY.TXT"), dir.file("DAILY.CSV"), 2, dir.path()),
              " Error opening (while sending email) the file " + dir.file("DAILY.TXT"));
    EXPECT_TRUE(sender.sent.empty());
}

// The report is read through the file layer. Only a report that cannot be opened stops the mail: one whose read
// fails part-way goes with what was read before the failure, its messages chosen by its size.
TEST(SchedulerMailTest, AReportWhoseReadFailsPartWayIsMailedWithWhatCameBeforeIt)
{
    Pair files(1000001);
    FakeMailSender sender;
    {
        FaultyFileSystem fs;
        // Lets 20 bytes of the report through, so the body below is those 20 bytes while the two
        // messages match the 1000001-byte split from the flags table.
        fs.readRoom = 20;
        EXPECT_EQ(mailReport("qa@localhost", files.txt, files.csv, 3, files.dir.path()), "");
        EXPECT_GE(fs.reads, 1);
    }
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0].text, QString(20, 'r'));
    EXPECT_EQ(sender.sent[1].attachments, QStringList{files.csv});
}
