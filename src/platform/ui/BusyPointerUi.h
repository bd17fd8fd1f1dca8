#pragma once

/** Makes BusyPointer show the application's wait cursor (an override cursor, so every window shows it). */
void installBusyPointer();
