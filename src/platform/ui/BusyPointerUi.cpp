/*
 * Hands BusyPointer two hooks: one pushes Qt's wait override cursor, the other pops it.
 */
#include "platform/ui/BusyPointerUi.h"

#include "platform/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

void installBusyPointer()
{
    BusyPointer::setHooks([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                          [] { QGuiApplication::restoreOverrideCursor(); });
}
