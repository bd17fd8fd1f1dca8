#include "records/ui/SortNamesFile.h"

#include "platform/BusyPointer.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/NamesSort.h"
#include "records/Program.h"

#include <algorithm>
#include <span>

void SortNamesFile()
{
    if (Dialogs::message(QString::fromLatin1(kSortNamesQuestion), Dialogs::Buttons::YesNo) != Dialogs::Button::Yes)
        return;
    Program& p = program();
    // The file is rewritten from the table, so the table must hold what the file holds now: a version written
    // elsewhere since the last read is read first, and a version that cannot be read is not overwritten.
    const FileStamp current = statFile(resolveFileNoCase(p.settings.NamesPath));
    if (current.exists && !(current == p.NamesFileStamp) && !ReadNamesFile())
        return;

    BusyPointer busy;
    bool written = false;
    {
        RecordsBusy records;
        const auto count =
            static_cast<size_t>(std::clamp<qint32>(p.table.NameCount, 0, static_cast<qint32>(p.table.records.size())));
        const std::span<const EmployeeRecord> valid(p.table.records.data(), count);
        written = writeSortedNamesFile(resolveFileNoCase(p.settings.NamesPath), valid, sortNamesOrder(valid),
                                       p.settings.ProgramDir);
    }
    // The file's stamp is deliberately not taken as read: the table still holds the old order, so the file
    // must be read back, by the caller or by the one-second reload.
    if (!written) {
        busy.restore();
        Dialogs::message(QString::fromLatin1(kSortNamesWriteError), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }
    FillNameList();
}
