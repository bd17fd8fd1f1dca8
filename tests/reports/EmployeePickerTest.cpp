/*
 * Checks the individual-employee picker dialog against the shared program state. Each test fills
 * program().table with names and IDs, builds an IndividualEmployeeSelectionForm, drives its combo
 * box and buttons, then reads the answer the form left in program().report. The tests show the
 * form filling its list when constructed, so setEmployees must come before the form. The last test
 * changes the table while a form is open and checks that the answer follows the employee, not the
 * old table position.
 */
#include "records/Program.h"
#include "reports/ui/IndividualEmployeeSelectionForm.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class EmployeePickerTest : public ::testing::Test {
protected:
    EmployeePickerTest()
    {
        // setEmployees writes records by index without growing the vector, so every test here
        // stays within these 16 records.
        program().table.records.resize(16);
        // Every caller sets the index before showing the picker; an old name shows whether the picker answered.
        program().report.SelectedEmployeeName = QStringLiteral("Stale, Answer");
        program().report.SelectedEmployeeIndex = -1;
    }

    void setEmployees(const std::vector<std::pair<QString, QString>>& namesAndIds)
    {
        EmployeeTable& t = program().table;
        // NameCount marks how many records are live. A shorter list leaves the older records past
        // it in place, as the second block of the last test does.
        t.NameCount = static_cast<qint32>(namesAndIds.size());
        for (size_t i = 0; i < namesAndIds.size(); ++i) {
            t.records[i].FullName = namesAndIds[i].first;
            t.records[i].EmployeeID = namesAndIds[i].second;
        }
    }

    // The item texts are returned in display order, so comparing them pins down the sort.
    static QStringList entries(const IndividualEmployeeSelectionForm& form)
    {
        QStringList out;
        for (int i = 0; i < form.EmployeeSelectionCombo->count(); ++i)
            out << form.EmployeeSelectionCombo->itemText(i);
        return out;
    }

    // The occurrence argument picks the n-th entry with this text, counting from 0, which is
    // needed when names repeat. Because && short-circuits, occurrence only counts down on matching
    // entries: for "Same, Name" with 1, the first match takes it from 1 to 0 and the second match
    // is chosen.
    static void choose(IndividualEmployeeSelectionForm& form, const QString& name, int occurrence = 0)
    {
        for (int i = 0; i < form.EmployeeSelectionCombo->count(); ++i) {
            if (form.EmployeeSelectionCombo->itemText(i) == name && occurrence-- == 0) {
                form.EmployeeSelectionCombo->setCurrentIndex(i);
                return;
            }
        }
        // FAIL() only returns from this helper, so the calling test goes on and reports the later
        // mismatches too.
        FAIL() << "no entry " << name.toStdString();
    }

    static QString answerName() { return program().report.SelectedEmployeeName; }
    static qint32 answerIndex() { return program().report.SelectedEmployeeIndex; }

    ScratchDir m_dir;
};

TEST_F(EmployeePickerTest, ListIsAlphabeticalAndOkGivesTheTableIndexNotTheListPosition)
{
    setEmployees({{"Zeta, Ann", "7"}, {"alpha, Bob", "8"}, {"Mid, Cy", "9"}});
    IndividualEmployeeSelectionForm form;
    EXPECT_EQ(form.windowTitle(), "Individual Employee Selection Window");
    // "alpha, Bob" sorts before "Mid, Cy", so the ordering ignores case.
    EXPECT_EQ(entries(form), QStringList({"alpha, Bob", "Mid, Cy", "Zeta, Ann"}));
    EXPECT_EQ(form.EmployeeSelectionCombo->currentIndex(), -1);

    choose(form, "Zeta, Ann");
    form.OKBut->click();
    EXPECT_EQ(answerName(), "Zeta, Ann");
    // "Zeta, Ann" sits at list position 2 but at table index 0, and the answer gives the table
    // index.
    EXPECT_EQ(answerIndex(), 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(EmployeePickerTest, EachWayOfLeavingGivesItsAnswer)
{
    struct Case {
        const char* what;
        bool chooseFirst;
        std::function<void(IndividualEmployeeSelectionForm&)> leave;
        QString name;
    };
    // OK with nothing chosen and All both answer " ". Cancel and the close box answer "". Every
    // way of leaving keeps the index at -1.
    const std::vector<Case> cases = {
        {"OK with nothing chosen", false, [](auto& f) { f.OKBut->click(); }, " "},
        {"All after choosing", true, [](auto& f) { f.AllBut->click(); }, " "},
        {"Cancel after choosing", true, [](auto& f) { f.CancelBut->click(); }, ""},
        {"close box after choosing", true, [](auto& f) { f.reject(); }, ""},
    };
    setEmployees({{"Baker, Al", "1"}, {"Able, Bo", "2"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the stale name again because the previous case overwrote it.
        program().report.SelectedEmployeeName = QStringLiteral("Stale, Answer");
        IndividualEmployeeSelectionForm form;
        if (c.chooseFirst)
            form.EmployeeSelectionCombo->setCurrentIndex(0);
        c.leave(form);
        EXPECT_EQ(answerName(), c.name);
        EXPECT_EQ(answerIndex(), -1);
    }
}

TEST_F(EmployeePickerTest, EmptyTableGivesAllEvenWhenOneEmployeeIsRequired)
{
    // With no employees the list is empty. OK then answers " " even though one employee is
    // required.
    setEmployees({});
    IndividualEmployeeSelectionForm form;
    form.requireOneEmployee();
    EXPECT_EQ(form.EmployeeSelectionCombo->count(), 0);
    form.OKBut->click();
    EXPECT_EQ(answerName(), " ");
    EXPECT_EQ(answerIndex(), -1);
}

TEST_F(EmployeePickerTest, SameFullNameGivesTheIndexOfTheEntryChosen)
{
    setEmployees({{"Same, Name", "A-1"}, {"Other, One", "3"}, {"Same, Name", "B-2"}});
    IndividualEmployeeSelectionForm form;
    // The list reads "Other, One", "Same, Name", "Same, Name". The second "Same, Name" is expected
    // to be table index 2, so equal names keep their table order.
    choose(form, "Same, Name", 1);
    form.OKBut->click();
    EXPECT_EQ(answerName(), "Same, Name");
    EXPECT_EQ(answerIndex(), 2);
    // The ID goes with the answer, so that a writer that reads the table again finds this one of the two.
    EXPECT_EQ(program().report.SelectedEmployeeID, "B-2");
}

TEST_F(EmployeePickerTest, AttendanceFormDisablesAllAndChoosesTheFirstName)
{
    setEmployees({{"Young, Zed", "1"}, {"Adams, Amy", "2"}});
    IndividualEmployeeSelectionForm form;
    form.requireOneEmployee();
    EXPECT_FALSE(form.AllBut->isEnabled());
    EXPECT_EQ(form.HelpLab->text(), "Click on the arrow and select an Employee.");
    form.OKBut->click();
    // With one employee required and nothing chosen, OK takes the first name in list order,
    // "Adams, Amy", which is table index 1.
    EXPECT_EQ(answerName(), "Adams, Amy");
    EXPECT_EQ(answerIndex(), 1);

    // Requiring one employee is set per form: a new form has All enabled and the default help
    // text.
    IndividualEmployeeSelectionForm fresh;
    EXPECT_TRUE(fresh.AllBut->isEnabled());
    EXPECT_TRUE(fresh.HelpLab->text().startsWith("If a report is desired"));
}

TEST_F(EmployeePickerTest, RecordsReadAgainWhileOpenFindTheEmployeeByIdentity)
{
    setEmployees({{"Kern, Lu", "5"}, {"Moss, Di", "6"}});
    {
        IndividualEmployeeSelectionForm form;
        choose(form, "Moss, Di");
        // A new first entry moves "Moss, Di" from table index 1 to 2, and the answer gives the new
        // index.
        setEmployees({{"Aaron, New", "9"}, {"Kern, Lu", "5"}, {"Moss, Di", "6"}});
        form.OKBut->click();
        EXPECT_EQ(answerName(), "Moss, Di");
        EXPECT_EQ(answerIndex(), 2);
    }
    {
        IndividualEmployeeSelectionForm form;
        choose(form, "Kern, Lu");
        // Once "Kern, Lu" has left the table, OK answers as Cancel does and the dialog ends
        // rejected.
        setEmployees({{"Moss, Di", "6"}});
        form.OKBut->click();
        EXPECT_EQ(answerName(), "");
        EXPECT_EQ(answerIndex(), -1);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

} // namespace
