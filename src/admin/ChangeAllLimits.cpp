/*
 * Converts limits between the window's boxes and single values, and applies the chosen limits and
 * strap settings to every record. applyAllLimits calls applyToAll once per field, each skipping a
 * field left empty and counting only records whose value differs. ChangeAllLimits holds
 * RecordsBusy across the check, the change and the write, and warns and changes nothing when the
 * table does not hold the names file.
 */
#include "admin/ChangeAllLimits.h"

#include "admin/RecordsInStep.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

QString limitBoxText(float limit)
{
    // !(limit > 0) is also true for NaN, so a NaN limit shows as "DipSw" too.
    if (!(limit > 0.0f))
        return QStringLiteral("DipSw");
    char buf[64];
    // Fixed notation keeps large limits free of an exponent, which the box's leading number would cut.
    const auto res = std::to_chars(buf, buf + sizeof buf, limit, std::chars_format::fixed);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

std::optional<float> limitFromBox(const QString& text)
{
    const double value = numtext::leadingNumber(text);
    // A value beyond the single range, such as 1e39, is refused here rather than turned into
    // infinity by the cast.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(value);
}

namespace {

template <class T> qint32 applyToAll(EmployeeTable& table, T EmployeeRecord::*field, const std::optional<T>& value)
{
    if (!value)
        return 0;
    qint32 changed = 0;
    // The count is capped by the vector's size, so a NameCount larger than the records held cannot
    // index past them.
    const qint32 count = std::min(table.NameCount, qint32(table.records.size()));
    for (qint32 i = 0; i < count; ++i) {
        EmployeeRecord& r = table[i];
        if (r.*field != *value) {
            r.*field = *value;
            r.UpdateFlag = true;
            ++changed;
        }
    }
    return changed;
}

} // namespace

qint32 applyAllLimits(EmployeeTable& table, const AllLimitsChoice& choice)
{
    qint32 changed = applyToAll(table, &EmployeeRecord::WristMax, choice.wristMax);
    changed += applyToAll(table, &EmployeeRecord::WristMin, choice.wristMin);
    changed += applyToAll(table, &EmployeeRecord::FootMax, choice.footMax);
    changed += applyToAll(table, &EmployeeRecord::FootMin, choice.footMin);
    changed += applyToAll(table, &EmployeeRecord::WristEnable, choice.wristEnable);
    changed += applyToAll(table, &EmployeeRecord::FootEnable, choice.footEnable);
    return changed;
}

bool ChangeAllLimits(const AllLimitsChoice& choice)
{
    const RecordsBusy busy;
    if (!tableHoldsNamesFile()) {
        messages().warningBox(namesNotReadText());
        return false;
    }
    applyAllLimits(program().table, choice);
    return WriteNamesFile();
}
