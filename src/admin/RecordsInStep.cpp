/*
 * Tells whether the table holds the records file, reading it only if never held, and words the
 * message shown when reading fails.
 */
#include "admin/RecordsInStep.h"

#include "records/Program.h"
#include "records/RecordsEdit.h"

bool tableHoldsNamesFile()
{
    // Any outcome other than ReadFailed counts as holding the file.
    return rereadNamesFile(NamesReread::IfNeverHeld) != NamesFreshness::ReadFailed;
}

QString namesNotReadText()
{
    return QStringLiteral("Nothing was changed: the records file ") + program().settings.NamesPath +
           QStringLiteral(" could not be read.");
}
