/*
 * Reads key 66's token after dropping outer blanks and tabs, so " TRUE " counts as set.
 */
#include "records/Settings.h"

#include "platform/Blanks.h"

bool Settings::showFailedExceptions() const
{
    const QStringView token = trimBlanksAndTabs(ShowFailedExceptions);
    return token == u"1" || token == u"-1" || token.compare(u"true", Qt::CaseInsensitive) == 0;
}
