#include "platform/ui/Beep.h"

#include <QApplication>

void systemBeep()
{
    QApplication::beep();
}
