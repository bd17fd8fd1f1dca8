#pragma once

#include "platform/TextFile.h"
#include "records/EmployeeTable.h"
#include "records/ReportParameters.h"
#include "records/Settings.h"

#include <QString>

#include <memory>

/** The program-wide state: one instance for the run, replaced whole by tests. */
struct Program {
    Settings settings;
    EmployeeTable table;
    ReportParameters report;

    /** A judgement runs: the test window and the main window close only once it has ended, after its log line. */
    bool Judging = false;
    /** A close of the test window was asked for while a judgement ran. */
    bool CloseRequested = false;

    /** The administrator log-in is a state: no typed password is kept for the run. */
    bool AdminLoggedIn = false;

    // Run-time state that every settings load resets.
    QString NamesFileTime; // the records file's stamp at the last complete read, as text
    FileStamp NamesFileStamp;
    qint16 NamesOpenErrorShown = 0;
    qint16 TestActive = 0;
    QString LastTestedPerson; // full name; empty for none
    int MessageTicks = -1;
    int MessageBeep = -1;
    QString PrintMacroName;
    float WristLoLimit = 0.75f, WristHiLimit = 10.0f, FootLoLimit = 0.75f, FootHiLimit = 99.98f;
    QString TitleText = " GRINTALLO TEST";
    QString LogSortOptions = "/i /c";

    // Records file bookkeeping: the stamp whose read error was last shown (shown once per version of the file),
    // the file name resolved for NamesPath, and how many records operations are under way (the one-second
    // reload waits while any is).
    FileStamp NamesReadErrorStamp;
    QString NamesResolvedFor;
    QString NamesResolvedPath;
    int RecordsBusyDepth = 0;
};

/** The one accessor to the program-wide state. */
Program& program();
/** Starts over with a fresh state (tests, and nothing else needs it). */
void resetProgram();
