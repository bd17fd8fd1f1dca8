#include "admin/CombinedTable.h"

#include <gtest/gtest.h>

namespace {

// A station record paired with the update flag its line carried.
struct Station {
    CombinedRecord record;
    bool updated = false;
};

/** Merges a station record; `restsMade` counts the rests the table asked for. */
MergeOutcome merge(CombinedTable& table, const Station& station, int* restsMade = nullptr)
{
    const CombinedRecord& r = station.record;
    // The rest is passed as a callable, so the table builds it only for a record it stores. The
    // counter records how often that happens.
    return table.merge(r.LastName, r.FirstName, r.EmployeeID, station.updated, [&] {
        if (restsMade)
            ++*restsMade;
        return r.RestOfLine;
    });
}

} // namespace

// Tests how CombinedTable merges station records. A record matches a held one by last and first
// name, compared with case, or by ID. The held records are searched in order, and the first that
// matches either way is the one used.
TEST(CombinedTable, MergeRules)
{
    const CombinedRecord arlo{"Pellwick", "Arlo", "100", "server"};
    const CombinedRecord bea{"Quill", "Bea", "200", "server"};
    const CombinedRecord cal{"Ruth", "Cal", "300", "server"};
    struct Case {
        const char* what;
        Station station;
        MergeOutcome outcome;
        std::vector<CombinedRecord> after;
    };
    // A name match replaces the whole record, ID included, when the station updated it. An ID
    // match renames the record when updated. Without the update flag a match leaves the record
    // untouched, while a record that matches nothing is appended whether updated or not.
    const Case cases[] = {
        {"names match, updated",
         {{"Pellwick", "Arlo", "101", "station"}, true},
         MergeOutcome::Replaced,
         {{"Pellwick", "Arlo", "101", "station"}, bea, cal}},
        {"names match, not updated",
         {{"Pellwick", "Arlo", "101", "station"}, false},
         MergeOutcome::Unchanged,
         {arlo, bea, cal}},
        {"ID match, updated",
         {{"Newman", "Nia", "200", "station"}, true},
         MergeOutcome::Renamed,
         {arlo, {"Newman", "Nia", "200", "station"}, cal}},
        {"ID match, not updated",
         {{"Newman", "Nia", "200", "station"}, false},
         MergeOutcome::Unchanged,
         {arlo, bea, cal}},
        {"names compared with case",
         {{"pellwick", "Arlo", "999", "station"}, false},
         MergeOutcome::Appended,
         {arlo, bea, cal, {"pellwick", "Arlo", "999", "station"}}},
        // The ID of the second record is met before the names of the third.
        {"first record hit wins",
         {{"Ruth", "Cal", "200", "station"}, true},
         MergeOutcome::Renamed,
         {arlo, {"Ruth", "Cal", "200", "station"}, cal}},
    };
    for (const Case& c : cases) {
        CombinedTable table;
        for (const CombinedRecord& r : {arlo, bea, cal})
            ASSERT_TRUE(table.append(r));
        int restsMade = 0;
        EXPECT_EQ(merge(table, c.station, &restsMade), c.outcome) << c.what;
        EXPECT_EQ(table.records(), c.after) << c.what;
        // The rest is made only for a record the table takes.
        EXPECT_EQ(restsMade, c.outcome == MergeOutcome::Unchanged ? 0 : 1) << c.what;
    }

    // Lookups follow the changes: after a rename the old name is free and the new one is found.
    CombinedTable table;
    for (const CombinedRecord& r : {arlo, bea, cal})
        table.append(r);
    // Renaming the first record frees its old name, so a record with that name is appended rather
    // than matched, while the new name now finds the renamed record.
    merge(table, {{"Newman", "Nia", "100", "renamed"}, true});
    EXPECT_EQ(merge(table, {{"Pellwick", "Arlo", "555", "new"}, false}), MergeOutcome::Appended);
    EXPECT_EQ(merge(table, {{"Newman", "Nia", "101", "again"}, true}), MergeOutcome::Replaced);
    EXPECT_EQ(table.records()[0], (CombinedRecord{"Newman", "Nia", "101", "again"}));

    // Built with room for three, the full table refuses a fourth record as TableFull and keeps its
    // size.
    CombinedTable full(3);
    for (const CombinedRecord& r : {arlo, bea, cal})
        full.append(r);
    EXPECT_EQ(merge(full, {{"Zed", "Zoe", "900", ""}, true}), MergeOutcome::TableFull);
    EXPECT_EQ(full.size(), 3);
}
