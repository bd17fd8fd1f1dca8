#include "records/Settings.h"

bool Settings::showFailedExceptions() const
{
    const QString token = ShowFailedExceptions.trimmed();
    return token == u"1" || token == u"-1" || token.compare(u"true", Qt::CaseInsensitive) == 0;
}
