/*
 * Maps the two enable flags to the straps required; any pair other than the three exact ones falls
 * through to Both.
 */
#include "records/RequiredStraps.h"

RequiredStraps requiredStraps(qint16 wristEnable, qint16 footEnable)
{
    if (wristEnable == -1 && footEnable == 0)
        return RequiredStraps::WristOnly;
    if (wristEnable == 0 && footEnable == -1)
        return RequiredStraps::HeelsOnly;
    if (wristEnable == 0 && footEnable == 0)
        return RequiredStraps::Neither;
    return RequiredStraps::Both;
}
