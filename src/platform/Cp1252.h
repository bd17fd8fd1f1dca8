#pragma once

#include <QByteArray>
#include <QString>

/** Windows-1252 text, byte-exact both ways: the five unassigned bytes map to the C1 code points of the same value. */
namespace cp1252 {
QString decode(const QByteArray& bytes);
/** Characters with no Windows-1252 byte become "?". */
QByteArray encode(const QString& text);
/** encode(text) appended to `out`, without a copy of its own. */
void encodeAppend(QStringView text, QByteArray& out);
} // namespace cp1252
