#include "admin/RecordsInStep.h"

#include "platform/TextFile.h"
#include "records/NamesFile.h"
#include "records/Program.h"

bool tableHoldsNamesFile()
{
    const Program& p = program();
    const FileStamp onDisk = statFile(resolveFileNoCase(p.settings.NamesPath));
    // The version on disk was never read whole (a failed read at start-up or by the one-second check): read it
    // now. Otherwise the table is the file as this station last read or wrote it, and is used as it stands.
    if (onDisk.exists && (!p.NamesFileStamp.exists || onDisk == p.NamesReadErrorStamp))
        return ReadNamesFile();
    return true;
}

QString namesNotReadText()
{
    return QStringLiteral("Nothing was changed: the records file ") + program().settings.NamesPath +
           QStringLiteral(" could not be read.");
}
