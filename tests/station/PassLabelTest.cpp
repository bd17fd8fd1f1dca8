/*
 * Tests pass-label printing. It covers how single template lines are filled in and which are
 * dropped, how the name and the time stamp are cleaned, and PrintPassLabel for tag type 1 (a
 * template file) and tag type 2 (a built-in six-line tag). It also covers the messages shown when
 * the template is missing or the job fails, and how the test window picks the tag from the
 * settings. The fixture fixes the clock to match kStamp and installs a fake printer that records
 * every job. FakeMessages records what the code shows to the user.
 */
#include "station/PassLabel.h"

#include "TestPaths.h"
#include "platform/Clock.h"
#include "platform/LabelPrinter.h"
#include "records/Program.h"
#include "station/ui/RS232Form.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

/** Keeps every job instead of printing it. */
class FakeLabelPrinter final : public LabelPrinter {
public:
    // Registers itself as the global label printer for its lifetime and clears the registration
    // when destroyed.
    FakeLabelPrinter() { setLabelPrinter(this); }
    ~FakeLabelPrinter() override { setLabelPrinter(nullptr); }
    // The job is kept even when failing, and the error text is set only when a place for it is
    // given.
    bool printJob(const QStringList& lines, QString* error) override
    {
        jobs.push_back(lines);
        if (fail && error)
            *error = QStringLiteral("printer offline");
        return !fail;
    }
    std::vector<QStringList> jobs;
    bool fail = false;
};

// The stamp PrintPassLabel makes from the fixture's fixed clock: the time, a space, then
// month/day/year with no padding on month or day.
const QString kStamp = QStringLiteral("13:05:09 3/7/2024");

class PassLabelTest : public ::testing::Test {
protected:
    PassLabelTest()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 7), QTime(13, 5, 9)));
        person.FirstName = QStringLiteral("Jane");
        person.LastName = QStringLiteral("Doe");
    }
    ~PassLabelTest() override { Clock::reset(); }

    // Copies a fixture from the test data directory into the scratch directory under the given
    // name.
    void useTemplate(const QString& fixture, const QString& nameOnDisk = QStringLiteral("ZEBRA.TXT"))
    {
        QFile f(QStringLiteral(ESD_TEST_DATA_DIR "/") + fixture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fixture.toStdString();
        dir.write(nameOnDisk, f.readAll());
    }

    ScratchDir dir;
    // Initialized from dir, which must be declared above it to be built first. Tests write the
    // file on disk as Zebra.txt or ZEBRA.TXT and all expect the same job, so the name is matched
    // without regard to case.
    const QString templatePath = dir.file(QStringLiteral("ZEBRA.TXT"));
    FakeMessages shown;
    FakeLabelPrinter printer;
    EmployeeRecord person;
};

TEST(PassLabelText, TemplateLines)
{
    const QString name = QStringLiteral("Jane Doe");
    struct Case {
        const char* line;
        std::optional<QString> printed;
    } cases[] = {
        {"Tested ---date--- OK", "Tested" + kStamp + " OK"},
        {"  ^FD  ---name---  ^FS ", "^FDJane Doe  ^FS "},
        {"---name--- and ---date---", "---name--- and" + kStamp},
        {"---date------date---", kStamp + "---date---"},
        {"---name------name---", name + "---name---"},
        {"  plain line  ", QStringLiteral("  plain line  ")},
        {"", QString()},
        {"---DATE--- is no marker", QStringLiteral("---DATE--- is no marker")},
        {"^FD---name---^FS;", std::nullopt},
        {";", std::nullopt},
        {"^XA^FO10,10^FD;---date---", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passlabel::templateLine(QString::fromLatin1(c.line), kStamp, name), c.printed) << c.line;
}

TEST(PassLabelText, NameAndStampLoseControlCharacters)
{
    EmployeeRecord p;
    p.FirstName = QStringLiteral("Jo\tse\x1b");
    p.LastName = QStringLiteral("Pe\u0085rez\r\n");
    // Control characters, including tab, escape, U+0085, CR and LF, are removed, not turned into
    // spaces. First and last names are then joined with one space.
    EXPECT_EQ(passlabel::nameText(p), QStringLiteral("Jose Perez"));
    // The time is zero-padded even at midnight: 0:0:1 becomes 00:00:01.
    EXPECT_EQ(passlabel::stampText(QDateTime(QDate(2024, 11, 23), QTime(0, 0, 1))), "00:00:01 11/23/2024");
}

TEST_F(PassLabelTest, PrinterCommandsInTheNameReachTheJobAsBlanks)
{
    person.FirstName = QStringLiteral("Ana^XA~JR");
    person.LastName = QStringLiteral("~Doe^");
    // A three-line template whose only marker is the name.
    dir.write(QStringLiteral("ZEBRA.TXT"), QByteArray("^XA\r\n^FO30,70^FD---name---^FS\r\n^XZ\r\n"));
    for (const qint16 tagType : {1, 2}) {
        printer.jobs.clear();
        PrintPassLabel(person, tagType, templatePath);
        ASSERT_EQ(printer.jobs.size(), 1u) << tagType;
        const QByteArray job = labelJobBytes(printer.jobs[0]);
        // Every ^ and ~ in the name becomes a space: "Ana^XA~JR" and "~Doe^" give "Ana XA JR" and
        // " Doe ", joined into "Ana XA JR  Doe ".
        EXPECT_TRUE(job.contains("Ana XA JR  Doe ")) << tagType << ": " << job.toStdString();
        // Only the template's own commands remain.
        EXPECT_EQ(job.count('^'), tagType == 1 ? 5 : 0) << job.toStdString();
        EXPECT_FALSE(job.contains('~')) << job.toStdString();
        EXPECT_FALSE(job.contains("^XA~JR")) << job.toStdString();
    }
}

TEST_F(PassLabelTest, TemplateFixturePrintsOneJob)
{
    useTemplate(QStringLiteral("ZebraS600Label.txt"), QStringLiteral("Zebra.txt"));
    PrintPassLabel(person, 1, templatePath);
    ASSERT_EQ(printer.jobs.size(), 1u);
    // The expected job follows the line rules: the name or date is filled once per line, a second
    // marker is left as it is, trailing spaces and an empty line survive, and semicolon lines are
    // gone.
    const QStringList expected = {
        "^XA",
        "^FO30,20^A0N,40,40^FDESD PASS^FS",
        "^FO30,70^A0N,25,25^FDJane Doe^FS",
        "^FO30,100^A0N,25,25^FDTested" + kStamp + " OK^FS  ",
        "^FO30,130^FD---name---" + kStamp + "^FS",
        QStringLiteral("^FO30,160^FDShoe room 22\u00b0C") + kStamp + " and ---date---^FS",
        "   ^FO30,190^FDGate 4   ",
        "",
        "^XZ",
    };
    EXPECT_EQ(printer.jobs[0], expected);
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(PassLabelTest, TemplateWithoutPrintableLinesEndsAnEmptyJob)
{
    // Templates with no lines to print still send one job, with no lines in it, and show no
    // message.
    for (const char* fixture : {"ZebraEmpty.txt", "ZebraCommentsOnly.txt"}) {
        printer.jobs.clear();
        useTemplate(QString::fromLatin1(fixture));
        PrintPassLabel(person, 1, templatePath);
        ASSERT_EQ(printer.jobs.size(), 1u) << fixture;
        EXPECT_TRUE(printer.jobs[0].isEmpty()) << fixture;
    }
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(PassLabelTest, MissingTemplateShowsItsPathAndPrintsNothing)
{
    PrintPassLabel(person, 1, templatePath);
    EXPECT_TRUE(printer.jobs.empty());
    ASSERT_EQ(shown.shown.size(), 1u);
    // The path is added straight after the text with no separator. The message shows for 2 seconds
    // and not as a box.
    EXPECT_EQ(shown.shown[0].text, "Error opening file" + dir.file(QStringLiteral("ZEBRA.TXT")));
    EXPECT_EQ(shown.shown[0].seconds, 2);
    EXPECT_FALSE(shown.shown[0].box);
}

TEST_F(PassLabelTest, FailedJobShowsThePrintingMessage)
{
    printer.fail = true;
    // Both tag types report a failed job with the same message.
    for (qint16 tagType : {1, 2}) {
        shown.shown.clear();
        useTemplate(QStringLiteral("ZebraS600Label.txt"));
        PrintPassLabel(person, tagType, templatePath);
        ASSERT_EQ(shown.shown.size(), 1u) << tagType;
        EXPECT_EQ(shown.shown[0].text, QStringLiteral("Error printing to Zebra printer"));
        EXPECT_EQ(shown.shown[0].seconds, 2);
    }
}

TEST_F(PassLabelTest, BuiltInTagHasSixLines)
{
    person.FirstName = QStringLiteral("Ana\x07");
    PrintPassLabel(person, 2, templatePath);
    ASSERT_EQ(printer.jobs.size(), 1u);
    // The built-in tag: a heading, "   PASS", the stamp, the cleaned name (the bell character
    // removed) and two empty lines.
    EXPECT_EQ(printer.jobs[0], QStringList({"ESD FOOTWEAR TEST", "   PASS", kStamp, "Ana Doe", "", ""}));
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(PassLabelTest, OtherTagTypesPrintNothing)
{
    useTemplate(QStringLiteral("ZebraS600Label.txt"));
    // Tag types other than 1 and 2, negative ones included, print nothing and show nothing.
    for (qint16 tagType : {0, 3, -1, 29})
        PrintPassLabel(person, tagType, templatePath);
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(PassLabelTest, TheTestWindowPrintsTheTagTheSettingsChoose)
{
    dir.write(QStringLiteral("gate.txt"), QByteArray("^XA\r\n^FD---name---^FS\r\n^XZ\r\n"));
    // The path names GATE.TXT while the file was written as gate.txt.
    program().settings.LabelTemplatePath = dir.file(QStringLiteral("GATE.TXT"));
    RS232Form window(person);
    for (const qint16 tagType : {1, 2, 0}) {
        program().settings.TagType = tagType;
        printer.jobs.clear();
        // The window reads TagType and LabelTemplatePath from the settings. Type 1 prints the
        // template, type 2 the built-in lines, and type 0 prints nothing.
        window.PrintPassLabel(person);
        const std::vector<QStringList> expected =
            tagType == 1   ? std::vector<QStringList>{{"^XA", "^FDJane Doe^FS", "^XZ"}}
            : tagType == 2 ? std::vector<QStringList>{passlabel::builtInLines(kStamp, "Jane Doe")}
                           : std::vector<QStringList>{};
        EXPECT_EQ(printer.jobs, expected) << tagType;
    }
    EXPECT_TRUE(shown.shown.empty());
}

} // namespace
